#pragma once
// The quest screen's three-page tutorial, shown once over its first top menu.

#include "vesk/common/display/TutorialBase.hpp"

namespace vesk::quest {

class QuestTutorial : public common::TutorialBase {
public:
    static constexpr int NUM_PAGES = 3;

    explicit QuestTutorial(std::shared_ptr<const utils::IAssetManager> assets);

    // "common/image/tutorial/tut_quest_00{page}.jpg".
    [[nodiscard]] std::string getPageImagePath(int pageNum) const override;
};

} // namespace vesk::quest
