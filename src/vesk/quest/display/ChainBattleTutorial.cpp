/*
 * Gives the tutorial base its page count and builds each page's image path, with the number padded
 * to three digits: page 2 gives "tut_puzzle_002.jpg".
 */
#include "vesk/quest/display/ChainBattleTutorial.hpp"

#include "vesk/utils/StringUtil.hpp"

namespace vesk::quest {

ChainBattleTutorial::ChainBattleTutorial(std::shared_ptr<const utils::IAssetManager> assets)
    : common::TutorialBase(std::move(assets))
{
    numPages = NUM_PAGES;
}

std::string ChainBattleTutorial::getPageImagePath(int pageNum) const
{
    return "common/image/tutorial/tut_puzzle_" +
           utils::StringUtil::zeroPad(static_cast<std::uint32_t>(pageNum), 3) + ".jpg";
}

} // namespace vesk::quest
