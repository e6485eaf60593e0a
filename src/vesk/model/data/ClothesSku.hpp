#pragma once
// One clothing record as the server describes it: a piece for one slot (ClothesItem) or a
// two-piece set for the "up" and "under" slots (ClothesItemSet). Mutable and shared by
// reference: the closet keeps isInUse and isFavorite of the records in its list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk::data {
class CmddCostume;
} // namespace vesk::data

namespace vesk::model {

class ClothesItem;

class ClothesSku {
public:
    static constexpr const char* SUFFIX = ".rqz";
    // A leading "/" is the top of the resource directory, never the file-system root.
    static constexpr const char* TEXTURE_BASE_DIR = "/common/image/clothes/";

    ClothesSku(std::string name, std::string path, std::string iconPath, std::string smallIconPath,
               std::uint32_t category, std::int32_t rarity, std::int32_t cost, std::int32_t hp,
               std::int32_t attack, bool hasStory, double instanceId, std::uint32_t sellingPrice,
               std::vector<std::int32_t> assistEffects = {});
    // Straight from a costume record: the name, thumbnail, rarity and instance id always; the cost,
    // hp, attack, story, selling price and effects with `withValues`, else zeros and none.
    ClothesSku(const data::CmddCostume& d, std::uint32_t category, const std::optional<std::string>& picture,
               bool withValues);
    ClothesSku(const ClothesSku&) = delete;
    ClothesSku& operator=(const ClothesSku&) = delete;
    virtual ~ClothesSku() = default;

    // Position 9 gives a set of an up half (carrying every value), an under half (carrying none)
    // and the set record; any other position a piece. Raises "Unknown CostumePosition: " and the
    // value for positions outside 1 to 9.
    [[nodiscard]] static std::shared_ptr<ClothesSku> fromCmddCostume(const data::CmddCostume& d);
    // The piece of a record whose position is not 9, without the favourite and worn marks.
    [[nodiscard]] static std::shared_ptr<ClothesItem> fromCmddCostumePiece(const data::CmddCostume& d);
    // The up and under halves of a set record, built as fromCmddCostume builds them.
    [[nodiscard]] static std::pair<std::shared_ptr<ClothesItem>, std::shared_ptr<ClothesItem>>
    fromCmddCostumeHalves(const data::CmddCostume& d);

    // `path` + ".rqz"; raises "path is null or empty" without a path.
    [[nodiscard]] std::string getFullPath() const;
    // The file of getFullPath in the resource directory, confined to it; a refused path gives the
    // file that never exists.
    [[nodiscard]] std::string getFullFile() const;
    [[nodiscard]] virtual bool isSetItem() const = 0;

    std::string name;
    // Picture path without suffix, for example "/common/image/clothes/" and the picture name.
    std::string path;
    // Thumbnail name, a file name without folder or suffix.
    std::string iconPath;
    std::string smallIconPath;
    // Slot number 0 to 7, or 10 for a set.
    std::uint32_t category;
    std::int32_t rarity;
    std::int32_t cost;
    std::int32_t hp;
    std::int32_t attack;
    bool hasStory;
    bool isInUse = false;
    bool isFavorite = false;
    // The server's id of this owned costume; both halves of a set carry the set's id.
    double instanceId;
    std::uint32_t sellingPrice;
    // SpecialEffect values.
    std::vector<std::int32_t> assistEffects;
};

} // namespace vesk::model
