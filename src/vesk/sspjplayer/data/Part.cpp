/*
 * Builds the parts of a pack from XML and searches part lists by name. loadXML fills a Fields
 * record, settles where the inherit flags come from, and hands the record to the constructor,
 * which guarantees a flags object. It only reads the map of loaded parts, so the caller must add
 * each new part before loading children that inherit from it. Both name searches match substrings
 * and are case-sensitive.
 */
#include "vesk/sspjplayer/data/Part.hpp"

#include "vesk/sspjplayer/data/LoaderUtil.hpp"

namespace vesk::sspjplayer {

Part::Part(Fields fields) : f_(std::move(fields))
{
    // Keeps inheritFlags() from ever returning null; the default object inherits nothing.
    if (!f_.inheritFlags) {
        f_.inheritFlags = std::make_shared<const InheritFlags>();
    }
}

std::shared_ptr<Part> Part::loadXML(const pugi::xml_node& elem, const LoadedParts& loadedParts)
{
    Fields f;
    f.name = LoaderUtil::childText(elem, "name");
    f.arrayIndex = LoaderUtil::parseInt(LoaderUtil::childText(elem, "arrayIndex"));
    f.parentIndex = LoaderUtil::parseInt(LoaderUtil::childText(elem, "parentIndex"));
    f.partType = &PartType::parse(LoaderUtil::childText(elem, "type"));
    f.show = LoaderUtil::childBool(elem, "show");
    if (LoaderUtil::childText(elem, "inheritType") == "parent" && f.parentIndex >= 0) {
        const auto parent = loadedParts.find(f.parentIndex);
        if (parent != loadedParts.end()) {
            // The parent may itself hold its own parent's object, so a whole chain of inheriting
            // parts can share one.
            f.inheritFlags = parent->second->inheritFlags();
        }
    }
    // Reached with null flags for another inherit type, a negative parent index or a parent not
    // yet loaded.
    if (!f.inheritFlags) {
        f.inheritFlags = InheritFlags::parse(elem.child("ineheritRates"));
    }
    f.alphaBlendType = &AlphaBlendType::parse(LoaderUtil::childText(elem, "alphaBlendType"));
    if (*f.partType == PartType::Instance) {
        f.refAnimePack = std::string(LoaderUtil::childText(elem, "refAnimePack"));
        f.refAnime = std::string(LoaderUtil::childText(elem, "refAnime"));
    }
    return std::make_shared<Part>(std::move(f));
}

std::shared_ptr<Part> Part::getByName(const std::vector<std::shared_ptr<Part>>& parts, std::string_view s)
{
    for (const auto& part : parts) {
        if (part->name().find(s) != std::string::npos) {
            return part;
        }
    }
    return nullptr;
}

std::vector<std::string> Part::findNames(const std::vector<std::shared_ptr<Part>>& parts, std::string_view s,
                                         bool filterNot)
{
    std::vector<std::string> names;
    for (const auto& part : parts) {
        const bool matches = s.empty() || part->name().find(s) != std::string::npos;
        // Works as an exclusive or: for "arm" among "arm_l" and "leg", the plain search gives
        // "arm_l" and filterNot gives "leg". An empty search text with filterNot gives no names.
        if (matches != filterNot) {
            names.push_back(part->name());
        }
    }
    return names;
}

} // namespace vesk::sspjplayer
