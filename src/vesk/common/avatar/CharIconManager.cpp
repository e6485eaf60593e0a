/*
 * Maps a character id to its icon name, from which both the queued path and the texture lookup are
 * made.
 */
#include "vesk/common/avatar/CharIconManager.hpp"

#include "vesk/Constants.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::common {

const char* CharIconManager::iconName(int charId)
{
    // The check must come before the array access, which has no bounds check of its own. It also
    // keeps out index 0, whose name is empty.
    if (charId < Constants::CHAR_ID_FIRST || charId > Constants::CHAR_ID_LAST) {
        throw engine::ArgumentError("Invalid char id: " + std::to_string(charId));
    }
    return iconNames[static_cast<std::size_t>(charId)];
}

std::string CharIconManager::getIconImagePath(int charId)
{
    return std::string(ICON_DIR) + iconName(charId) + SUFFIX;
}

void CharIconManager::enqueueAssets(utils::IAssetManager& assets)
{
    for (const int charId : Constants::ALL_MAIN_CHAR_ID) {
        assets.enqueueWithName(getIconImagePath(charId));
    }
}

std::shared_ptr<engine::Texture> CharIconManager::getIcon(int charId) const
{
    return assets_.getTexture(iconName(charId));
}

} // namespace vesk::common
