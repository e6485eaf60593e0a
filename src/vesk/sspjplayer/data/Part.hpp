#pragma once
// One node of a pack's part tree: its name, type, place in the tree, what it takes over from
// its parent and how it blends. Only `show` changes after loading.

#include "vesk/sspjplayer/data/AlphaBlendType.hpp"
#include "vesk/sspjplayer/data/InheritFlags.hpp"
#include "vesk/sspjplayer/data/PartType.hpp"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk::sspjplayer {

class Part {
public:
    // The parts read before, by array index.
    using LoadedParts = std::unordered_map<int, std::shared_ptr<Part>>;

    struct Fields {
        std::string name;
        bool show = false;
        const PartType* partType = &PartType::Null;
        int arrayIndex = 0;
        int parentIndex = -1;
        std::optional<std::string> refAnimePack;
        std::optional<std::string> refAnime;
        std::shared_ptr<const InheritFlags> inheritFlags;
        const AlphaBlendType* alphaBlendType = &AlphaBlendType::Mix;
    };

    explicit Part(Fields fields);

    // One part record ("value" under "partList"). With inherit type "parent" the part shares its
    // parent's flags object when the parent was read before it; else it uses its own rates.
    [[nodiscard]] static std::shared_ptr<Part> loadXML(const pugi::xml_node& elem,
                                                       const LoadedParts& loadedParts);

    // The first part whose name contains `s`; null when none does.
    [[nodiscard]] static std::shared_ptr<Part> getByName(const std::vector<std::shared_ptr<Part>>& parts,
                                                         std::string_view s);
    // The names of the parts whose name contains `s` (all when it is empty), or with `filterNot`
    // the names of the others.
    [[nodiscard]] static std::vector<std::string> findNames(const std::vector<std::shared_ptr<Part>>& parts,
                                                            std::string_view s = {}, bool filterNot = false);

    [[nodiscard]] const std::string& name() const { return f_.name; }
    [[nodiscard]] bool show() const { return f_.show; }
    // A part player takes the flag when it takes its frame tables (start, resetAnime).
    void setShow(bool show) { f_.show = show; }
    [[nodiscard]] const PartType& partType() const { return *f_.partType; }
    [[nodiscard]] int arrayIndex() const { return f_.arrayIndex; }
    [[nodiscard]] int parentIndex() const { return f_.parentIndex; }
    // Set for instance parts only.
    [[nodiscard]] const std::optional<std::string>& refAnimePack() const { return f_.refAnimePack; }
    [[nodiscard]] const std::optional<std::string>& refAnime() const { return f_.refAnime; }
    [[nodiscard]] const std::shared_ptr<const InheritFlags>& inheritFlags() const { return f_.inheritFlags; }
    [[nodiscard]] const AlphaBlendType& alphaBlendType() const { return *f_.alphaBlendType; }

private:
    Fields f_;
};

} // namespace vesk::sspjplayer
