#pragma once
// The gold and treasure boxes a quest has collected so far, copied between the board and its battles.

#include <cstdint>

namespace vesk::model {

class QuestScore {
public:
    QuestScore(std::int32_t goldsCount = 0, std::int32_t treasureBoxCommonCount = 0,
               std::int32_t treasureBoxRCount = 0, std::int32_t treasureBoxHRCount = 0,
               std::int32_t treasureBoxSRCount = 0)
        : goldsCount(goldsCount), treasureBoxCommonCount(treasureBoxCommonCount),
          treasureBoxRCount(treasureBoxRCount), treasureBoxHRCount(treasureBoxHRCount),
          treasureBoxSRCount(treasureBoxSRCount)
    {
    }

    std::int32_t goldsCount;
    std::int32_t treasureBoxCommonCount;
    std::int32_t treasureBoxRCount;
    std::int32_t treasureBoxHRCount;
    std::int32_t treasureBoxSRCount;
};

} // namespace vesk::model
