/*
 * Turns costume records into clothing objects and resolves their picture files. A record's
 * position decides the shape: the pair position yields two halves wrapped in a set, any other a
 * single piece. CharClothes calls the piece and halves builders directly, as outfits hold no set
 * records, while fromCmddCostume adds the set record and the favourite and worn marks.
 */
#include "vesk/model/data/ClothesSku.hpp"

#include "vesk/model/ClothesService.hpp"
#include "vesk/model/data/ClothesItemSet.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "vesk/data/Messages.hpp"

#include "engine/app/Error.hpp"

#include <string_view>

namespace vesk::model {
namespace {

const std::string& textOf(const data::String& text)
{
    // Static, because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return text ? *text : empty;
}

// The picture's path under the clothes folder, made in one allocation.
std::string picturePath(const data::String& picture)
{
    constexpr std::string_view base = ClothesSku::TEXTURE_BASE_DIR;
    const std::string& name = textOf(picture);
    std::string path;
    path.reserve(base.size() + name.size());
    path.append(base).append(name);
    return path;
}

const std::vector<std::int32_t>& effectsOf(const data::CmddCostume& d, bool withValues)
{
    // Static for the same reason; it stands in both for a half without values and for a record
    // without effects.
    static const std::vector<std::int32_t> none;
    return withValues && d.assistEffects ? *d.assistEffects : none;
}

} // namespace

ClothesSku::ClothesSku(std::string name, std::string path, std::string iconPath, std::string smallIconPath,
                       std::uint32_t category, std::int32_t rarity, std::int32_t cost, std::int32_t hp,
                       std::int32_t attack, bool hasStory, double instanceId, std::uint32_t sellingPrice,
                       std::vector<std::int32_t> assistEffects)
    : name(std::move(name)), path(std::move(path)), iconPath(std::move(iconPath)),
      smallIconPath(std::move(smallIconPath)), category(category), rarity(rarity), cost(cost), hp(hp),
      attack(attack), hasStory(hasStory), instanceId(instanceId), sellingPrice(sellingPrice),
      assistEffects(std::move(assistEffects))
{
}

// smallIconPath copies the member iconPath, not a parameter, so iconPath must stay declared before
// it in the class: members are initialised in declaration order. A storyId of 0 means no story.
ClothesSku::ClothesSku(const data::CmddCostume& d, std::uint32_t category, const data::String& picture,
                       bool withValues)
    : name(textOf(d.name)), path(picturePath(picture)), iconPath(textOf(d.thumbnail)),
      smallIconPath(iconPath), category(category), rarity(static_cast<std::int32_t>(d.rarity)),
      cost(withValues ? static_cast<std::int32_t>(d.cost) : 0), hp(withValues ? d.hpIncrement : 0),
      attack(withValues ? d.attackIncrement : 0), hasStory(withValues && d.storyId > 0),
      instanceId(d.instanceId), sellingPrice(withValues ? d.sellingPrice : 0),
      assistEffects(effectsOf(d, withValues))
{
}

std::shared_ptr<ClothesSku> ClothesSku::fromCmddCostume(const data::CmddCostume& d)
{
    if (d.position == ClothesService::POSITION_UP_UNDER_PAIR) {
        auto [up, under] = fromCmddCostumeHalves(d);
        std::vector<std::shared_ptr<ClothesItem>> halves;
        halves.reserve(2);
        // Pushing moves the pointers in, where an initializer list would copy them. The up half
        // goes first, the order that items promises.
        halves.push_back(std::move(up));
        halves.push_back(std::move(under));
        auto set = std::make_shared<ClothesItemSet>(d, std::move(halves));
        // The marks go on the set record alone; the halves keep their false defaults.
        set->isFavorite = d.isLocked;
        set->isInUse = d.isWorn;
        return set;
    }
    auto item = fromCmddCostumePiece(d);
    item->isFavorite = d.isLocked;
    item->isInUse = d.isWorn;
    return item;
}

std::shared_ptr<ClothesItem> ClothesSku::fromCmddCostumePiece(const data::CmddCostume& d)
{
    return std::make_shared<ClothesItem>(
        d, static_cast<std::uint32_t>(ClothesService::costumePosition2CategoryId(d.position)), d.imgFileName1,
        true);
}

// Both halves get the record's instance id, which is how CharClothes::update finds the partner
// when one of them is replaced.
std::pair<std::shared_ptr<ClothesItem>, std::shared_ptr<ClothesItem>>
ClothesSku::fromCmddCostumeHalves(const data::CmddCostume& d)
{
    // The under half carries the set's name, thumbnail, rarity and instance id, nothing else.
    return {std::make_shared<ClothesItem>(d, ClothesItem::UP, d.imgFileName1, true),
            std::make_shared<ClothesItem>(d, ClothesItem::UNDER, d.imgFileName2, false)};
}

std::string ClothesSku::getFullPath() const
{
    // A path made from a costume record holds at least the clothes folder, so this catches an
    // empty path passed to the other constructor or assigned later.
    if (path.empty()) {
        throw engine::Error("path is null or empty");
    }
    return path + SUFFIX;
}

std::string ClothesSku::getFullFile() const
{
    std::string relative = getFullPath();
    // Drops the leading slashes to make the name relative: "/common/image/clothes/a.rqz" becomes
    // "common/image/clothes/a.rqz". The suffix ensures that a character other than a slash is
    // found.
    relative.erase(0, relative.find_first_not_of('/'));
    return utils::AssetUtil::resolveOutsideName(relative);
}

} // namespace vesk::model
