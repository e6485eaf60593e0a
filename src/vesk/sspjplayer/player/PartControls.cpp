/*
 * Builds the object a part shows when it acts as a button or a check box. Both functions make the
 * part player touchable, fetch the textures named in its configuration from its current cell map,
 * and validate the new object before returning it. For buttons, the root player's factory is asked
 * first and ImageButton is the default.
 */
#include "vesk/sspjplayer/player/PartControls.hpp"

#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/CheckBox.hpp"
#include "vesk/sspjplayer/player/IPartObjectFactory.hpp"
#include "vesk/sspjplayer/player/ImageButton.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

namespace vesk::sspjplayer {

namespace {

std::shared_ptr<engine::Texture> cellTexture(const PartAnimePlayer& part, const std::string& name)
{
    // An unknown cell name throws here, so a wrong name in the configuration ends the build of the
    // control.
    return part.cellOfCurrentMap(name)->texture();
}

} // namespace

std::shared_ptr<engine::DisplayObject> makeButtonObject(PartAnimePlayer& partPlayer,
                                                        const std::shared_ptr<engine::Texture>& texture)
{
    partPlayer.setTouchable(true);
    partPlayer.setTouchGroup(false);
    const std::shared_ptr<PartConfig>& config = partPlayer.config();
    std::shared_ptr<engine::Texture> down;
    std::shared_ptr<engine::Texture> up = texture;
    std::shared_ptr<engine::Texture> disabled;
    if (config) {
        if (PartConfig::given(config->downCell)) {
            down = cellTexture(partPlayer, config->downCell);
        }
        if (PartConfig::given(config->upCell)) {
            up = cellTexture(partPlayer, config->upCell);
        }
        if (PartConfig::given(config->disabledCell)) {
            // When both states name the same cell, the texture already fetched for "down" is
            // shared instead of looked up again.
            disabled = config->disabledCell == config->downCell
                           ? down
                           : cellTexture(partPlayer, config->disabledCell);
        }
    }
    std::shared_ptr<ImageButton> button;
    AnimePlayer* root = partPlayer.rootPlayer();
    // The root is null once the part player is disposed. The factory is handed only the up texture
    // and must take other cells from the configuration.
    if (root != nullptr && root->partObjectFactory()) {
        button = root->partObjectFactory()->createButton(partPlayer, partPlayer.partName(), up, config);
    }
    // Reached without a factory, or when it returns null to decline this part.
    if (!button) {
        button = std::make_shared<ImageButton>(partPlayer, up, down, disabled);
    }
    button->validate();
    return button;
}

std::shared_ptr<engine::DisplayObject> makeCheckBoxObject(PartAnimePlayer& partPlayer,
                                                          const std::shared_ptr<engine::Texture>& texture)
{
    const std::shared_ptr<PartConfig>& config = partPlayer.config();
    // Without a configuration the box starts unchecked, and its checked texture stays null.
    const bool checked = config && config->checked;
    std::shared_ptr<engine::Texture> checkedTexture;
    if (config && PartConfig::given(config->checkedCell)) {
        checkedTexture = cellTexture(partPlayer, config->checkedCell);
    }
    partPlayer.setTouchable(true);
    partPlayer.setTouchGroup(false);
    auto box = std::make_shared<CheckBox>(partPlayer, texture, checkedTexture, checked);
    box->validate();
    return box;
}

} // namespace vesk::sspjplayer
