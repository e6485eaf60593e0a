/*
 * Turns the JSON seed text into two maps, costumes by costume id and lines by character id, and
 * answers lookups from them. A costume goes from JSON to a CostumeDef once, at parse time, and
 * from there to a new message record whenever a reply needs it.
 */
#include "devserver/game/CharacterData.hpp"

#include "devserver/game/detail/JsonFields.hpp"

#include <nlohmann/json.hpp>

namespace vesk::devserver {
namespace {

using nlohmann::json;

using detail::intOf;
using detail::listOf;
using detail::textOf;

CostumeDef costumeOf(const json& j)
{
    CostumeDef def;
    def.id = intOf(j, "id");
    def.characterId = intOf(j, "characterId");
    def.position = intOf(j, "position");
    def.imgFileName1 = textOf(j, "imgFileName1");
    def.imgFileName2 = textOf(j, "imgFileName2");
    def.name = textOf(j, "name");
    def.thumbnail = textOf(j, "thumbnail");
    def.rarity = intOf(j, "rarity", 1);
    def.cost = intOf(j, "cost");
    def.hpIncrement = intOf(j, "hpIncrement");
    def.attackIncrement = intOf(j, "attackIncrement");
    // Entries that are not integers are skipped, so [3, "x", 5] gives the effects 3 and 5.
    for (const auto& effect : listOf(j, "assistEffects")) {
        if (effect.is_number_integer()) {
            def.assistEffects.push_back(effect.get<std::int32_t>());
        }
    }
    return def;
}

} // namespace

CharacterData CharacterData::parse(const std::string& text)
{
    const auto doc = json::parse(text);
    CharacterData data;
    for (const auto& j : listOf(doc, "costumes")) {
        const auto def = costumeOf(j);
        // emplace keeps the first costume of a repeated id, whereas the assignment for the lines
        // below lets the last entry of a character win.
        data.costumes.emplace(def.id, def);
    }
    for (const auto& j : listOf(doc, "characterLines")) {
        data.lines[intOf(j, "characterId")] = {textOf(j, "text"), textOf(j, "voiceFileName")};
    }
    return data;
}

// The pointer leads into the costumes map, so it holds only while this CharacterData lives and the
// entry is not erased.
const CostumeDef* CharacterData::costume(std::int64_t id) const
{
    const auto found = costumes.find(id);
    return found == costumes.end() ? nullptr : &found->second;
}

std::vector<std::shared_ptr<data::CmddCostume>> CharacterData::wornCostumes(std::int64_t costumeId) const
{
    // Id 0 means that nothing is worn, and is answered without a lookup even if the catalogue were
    // to hold a costume 0.
    const CostumeDef* def = costumeId == 0 ? nullptr : costume(costumeId);
    if (def == nullptr) {
        return {};
    }
    auto record = std::make_shared<data::CmddCostume>();
    record->costumeId = static_cast<data::Uint>(def->id);
    record->characterId = static_cast<data::Uint>(def->characterId);
    record->position = static_cast<data::Uint>(def->position);
    record->imgFileName1 = def->imgFileName1;
    record->imgFileName2 = def->imgFileName2;
    record->name = def->name;
    record->thumbnail = def->thumbnail;
    record->rarity = static_cast<data::Uint>(def->rarity);
    record->cost = static_cast<data::Uint>(def->cost);
    record->hpIncrement = static_cast<std::int32_t>(def->hpIncrement);
    record->attackIncrement = static_cast<std::int32_t>(def->attackIncrement);
    record->assistEffects = def->assistEffects;
    // The catalogue id doubles as the instance id, so two players who wear the same costume get
    // records with the same instanceId.
    record->instanceId = static_cast<double>(def->id);
    record->isWorn = true;
    return {record};
}

CharacterLineDef CharacterData::line(std::int64_t characterId) const
{
    const auto found = lines.find(characterId);
    return found == lines.end() ? CharacterLineDef{} : found->second;
}

} // namespace vesk::devserver
