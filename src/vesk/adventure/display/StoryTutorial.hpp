#pragma once
// The story menu's four-page tutorial, shown on the forced first visits and once afterwards.

#include "vesk/common/display/TutorialBase.hpp"

namespace vesk::adventure {

class StoryTutorial : public common::TutorialBase {
public:
    static constexpr int NUM_PAGES = 4;

    explicit StoryTutorial(std::shared_ptr<const utils::IAssetManager> assets);

    // "common/image/tutorial/tut_story_00{page}.jpg".
    [[nodiscard]] std::string getPageImagePath(int pageNum) const override;
};

} // namespace vesk::adventure
