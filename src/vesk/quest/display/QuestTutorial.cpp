/*
 * Supplies the shared tutorial base with a page count and an image path for each page; page 2
 * gives "common/image/tutorial/tut_quest_002.jpg".
 */
#include "vesk/quest/display/QuestTutorial.hpp"

#include "vesk/utils/StringUtil.hpp"

namespace vesk::quest {

QuestTutorial::QuestTutorial(std::shared_ptr<const utils::IAssetManager> assets)
    : common::TutorialBase(std::move(assets))
{
    numPages = NUM_PAGES;
}

std::string QuestTutorial::getPageImagePath(int pageNum) const
{
    return "common/image/tutorial/tut_quest_" +
           utils::StringUtil::zeroPad(static_cast<std::uint32_t>(pageNum), 3) + ".jpg";
}

} // namespace vesk::quest
