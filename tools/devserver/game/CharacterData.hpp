#pragma once
// The devserver's costume catalogue and each character's line when it moves in the party, read
// once from the game data seed file; and the full costume records that replies carry.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::devserver {

struct CostumeDef {
    std::int64_t id = 0;
    std::int64_t characterId = 0;
    // 1 to 8 a piece's slot, 9 an upper and under pair.
    std::int64_t position = 0;
    std::string imgFileName1;
    std::string imgFileName2;
    std::string name;
    std::string thumbnail;
    std::int64_t rarity = 1;
    std::int64_t cost = 0;
    std::int64_t hpIncrement = 0;
    std::int64_t attackIncrement = 0;
    std::vector<std::int32_t> assistEffects;
};

// What a character says, and the voice it plays, once the party's order changed.
struct CharacterLineDef {
    std::string text;
    std::string voiceFileName;
};

struct CharacterData {
    // Raises on text that is not JSON; missing lists are empty.
    [[nodiscard]] static CharacterData parse(const std::string& json);

    [[nodiscard]] const CostumeDef* costume(std::int64_t id) const;
    // The worn costume as a full record in a list; a costume id of 0 or one the catalogue lacks
    // gives an empty list.
    [[nodiscard]] std::vector<std::shared_ptr<data::CmddCostume>> wornCostumes(std::int64_t costumeId) const;
    // Empty texts for a character without a line.
    [[nodiscard]] CharacterLineDef line(std::int64_t characterId) const;

    std::map<std::int64_t, CostumeDef> costumes;
    std::map<std::int64_t, CharacterLineDef> lines;
};

} // namespace vesk::devserver
