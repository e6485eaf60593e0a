#pragma once
// Renders one part of a sprite-animation project into a render texture of a list row's size: the
// shared backgrounds of the item and friend lists. Also keeps the red placeholder of item
// thumbnails that are still loading.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class RenderTexture;
class Texture;
} // namespace vesk::engine

namespace vesk::common {

class IAssets;

class DynamicTextureUtil {
public:
    DynamicTextureUtil() = delete;

    static constexpr int THUMBNAIL_LOADING_SIZE = 128;

    // Part "common_item_select_btn" of "common_select_item" in the COMMON_3_2 project.
    [[nodiscard]] static std::shared_ptr<engine::RenderTexture>
    generateItemListBG(const sspjplayer::AnimePlayerContext& context, const IAssets& assets, int width,
                       int height);
    // Part "friend_btn" of "f_list_scroll_1" in the FRIEND project, played with the configuration.
    [[nodiscard]] static std::shared_ptr<engine::RenderTexture>
    generateFriendListBG(const sspjplayer::AnimePlayerContext& context, const IAssets& assets, int width,
                         int height,
                         const std::optional<sspjplayer::AnimePlayerConfig>& config = std::nullopt);
    // 128 x 128 red; one texture per GPU context, made on the first call.
    [[nodiscard]] static std::shared_ptr<engine::Texture>
    getItemThumbnailLoadingTexture(engine::Renderer& renderer);

    // The named part of the animation's first frame, drawn centred on its canvas position into
    // width x height. Throws Error "Project not found: <id>" or "Part not found: <name>".
    [[nodiscard]] static std::shared_ptr<engine::RenderTexture>
    renderPart(const sspjplayer::AnimePlayerContext& context, const IAssets& assets,
               const std::string& projectId, const std::string& animeName, const std::string& partName,
               int width, int height, const std::optional<sspjplayer::AnimePlayerConfig>& config);
};

} // namespace vesk::common
