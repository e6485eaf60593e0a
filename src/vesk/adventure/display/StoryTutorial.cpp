/*
 * Supplies the tutorial base with the story pages' count and image paths.
 */
#include "vesk/adventure/display/StoryTutorial.hpp"

#include "vesk/utils/StringUtil.hpp"

namespace vesk::adventure {

StoryTutorial::StoryTutorial(std::shared_ptr<const utils::IAssetManager> assets)
    : common::TutorialBase(std::move(assets))
{
    numPages = NUM_PAGES;
}

std::string StoryTutorial::getPageImagePath(int pageNum) const
{
    // Padding to three digits turns page 3 into tut_story_003.jpg.
    return "common/image/tutorial/tut_story_" +
           utils::StringUtil::zeroPad(static_cast<std::uint32_t>(pageNum), 3) + ".jpg";
}

} // namespace vesk::adventure
