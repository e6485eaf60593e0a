#pragma once
// Battle data of a small quest, built as the start reply carries it: six members (character 1
// leads, character 6 is the assist's), unset special-sphere ratios but the time share, and two
// enemy parties. The first battle fights enemies 1 and 32 (drops absent, then gold and friend
// points); the second a boss, id 31, whose drop list is empty.

#include "vesk/data/Messages.hpp"

#include <memory>
#include <vector>

namespace vesk::testing {

inline std::shared_ptr<data::CmddChainBattleDrop> battleDrop(std::uint32_t type, std::int32_t value)
{
    auto drop = std::make_shared<data::CmddChainBattleDrop>();
    drop->type = type;
    drop->value = value;
    return drop;
}

inline std::shared_ptr<data::CmddChainBattleEnemy> battleEnemy(std::int32_t enemyId, std::int32_t maxHp,
                                                               data::List<data::CmddChainBattleDrop> drops,
                                                               bool isBoss = false)
{
    auto enemy = std::make_shared<data::CmddChainBattleEnemy>();
    enemy->enemyId = enemyId;
    enemy->maxHp = maxHp;
    enemy->atk = 120;
    enemy->atkInterval = 2;
    enemy->isBoss = isBoss;
    enemy->dropList = std::move(drops);
    return enemy;
}

inline std::shared_ptr<data::CmddChainBattleCharacter>
battleMember(std::int32_t charId, bool isLeader = false, bool isAssist = false)
{
    auto member = std::make_shared<data::CmddChainBattleCharacter>();
    member->charId = charId;
    member->id = 100 + charId;
    member->atk = 50 * charId;
    member->isLeader = isLeader;
    member->isAssist = isAssist;
    return member;
}

inline std::shared_ptr<data::CmddChainBattleData> battleData()
{
    auto party = std::make_shared<data::CmddChainBattleParty>();
    party->characterList.emplace();
    for (std::int32_t charId = 1; charId <= 6; ++charId) {
        party->characterList->push_back(battleMember(charId, charId == 1, charId == 6));
    }
    party->maxHp = 1000;
    party->healSpherePower = 200;
    party->limitTime = 0;
    party->timeSphereRatio = 0.25; // the other three stay unset

    auto first = std::make_shared<data::CmddChainBattleEnemyParty>();
    first->enemyList = {{battleEnemy(1, 500, std::nullopt),
                         battleEnemy(32, 800, {{battleDrop(5, 300), battleDrop(6, 10), battleDrop(1, 2)}})}};
    auto second = std::make_shared<data::CmddChainBattleEnemyParty>();
    second->enemyList = {
        {battleEnemy(31, 3000, std::vector<std::shared_ptr<data::CmddChainBattleDrop>>{}, true)}};

    auto result = std::make_shared<data::CmddChainBattleData>();
    result->bgImage = "bg_battle_001";
    result->party = party;
    result->enemyPartyList = {{first, second}};
    result->treasure = std::make_shared<data::CmddChainBattleTreasure>();
    return result;
}

} // namespace vesk::testing
