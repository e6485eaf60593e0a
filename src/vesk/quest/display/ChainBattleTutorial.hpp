#pragma once
// The two-page tutorial of the chain battle, which the board shows before the first battle.

#include "vesk/common/display/TutorialBase.hpp"

namespace vesk::quest {

class ChainBattleTutorial : public common::TutorialBase {
public:
    static constexpr int NUM_PAGES = 2;

    explicit ChainBattleTutorial(std::shared_ptr<const utils::IAssetManager> assets);

    // "common/image/tutorial/tut_puzzle_00{page}.jpg".
    [[nodiscard]] std::string getPageImagePath(int pageNum) const override;
};

} // namespace vesk::quest
