/*
 * Plays a named anime just long enough to draw one part of it, then disposes the player. The two
 * list backgrounds only pick the project, anime and part and leave the work to renderPart(). Each
 * of those calls renders a new texture that is not cached here, while the loading placeholder is
 * kept in static variables and shared.
 */
#include "vesk/common/display/DynamicTextureUtil.hpp"

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/sspjplayer/data/Anime.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/RenderTexture.hpp"
#include "engine/display/Renderer.hpp"

namespace vesk::common {

std::shared_ptr<engine::RenderTexture>
DynamicTextureUtil::generateItemListBG(const sspjplayer::AnimePlayerContext& context, const IAssets& assets,
                                       int width, int height)
{
    return renderPart(context, assets, Projects::COMMON_3_2().id, "common_select_item",
                      "common_item_select_btn", width, height, std::nullopt);
}

std::shared_ptr<engine::RenderTexture>
DynamicTextureUtil::generateFriendListBG(const sspjplayer::AnimePlayerContext& context, const IAssets& assets,
                                         int width, int height,
                                         const std::optional<sspjplayer::AnimePlayerConfig>& config)
{
    return renderPart(context, assets, Projects::FRIEND().id, "f_list_scroll_1", "friend_btn", width, height,
                      config);
}

std::shared_ptr<engine::Texture>
DynamicTextureUtil::getItemThumbnailLoadingTexture(engine::Renderer& renderer)
{
    // A texture of a context that is gone would draw nothing; the next context gets its own.
    static std::weak_ptr<void> madeIn;
    static std::shared_ptr<engine::Texture> texture;
    const std::shared_ptr<void> current = renderer.context();
    // When neither pointer orders before the other, both belong to the same context. The weak
    // pointer holds on to the control block, so a new context can't pass for one that is gone.
    if (!texture || madeIn.owner_before(current) || current.owner_before(madeIn)) {
        texture =
            engine::Texture::fromColor(renderer, THUMBNAIL_LOADING_SIZE, THUMBNAIL_LOADING_SIZE, 0xFFFF0000);
        madeIn = current;
    }
    return texture;
}

std::shared_ptr<engine::RenderTexture>
DynamicTextureUtil::renderPart(const sspjplayer::AnimePlayerContext& context, const IAssets& assets,
                               const std::string& projectId, const std::string& animeName,
                               const std::string& partName, int width, int height,
                               const std::optional<sspjplayer::AnimePlayerConfig>& config)
{
    if (context.renderer == nullptr) {
        throw engine::ArgumentError("renderer is null");
    }
    auto project = assets.getProject(projectId);
    if (!project) {
        throw engine::Error("Project not found: " + projectId);
    }
    auto player = std::make_shared<sspjplayer::AnimePlayer>(std::move(project), context);
    // Disposes the player on every way out, including the throw for a missing part. It is declared
    // after the player and so is destroyed while the player still lives.
    struct Disposer {
        sspjplayer::AnimePlayer& player;
        ~Disposer() { player.dispose(); }
    } disposer{*player};

    player->setIsRepeatMode(false);
    if (config) {
        player->setConfig(*config);
    }
    player->start({}, animeName);
    sspjplayer::AnimePlayer::layoutAtCenter(*player);
    player->play();

    const auto part = player->getPartByName(partName);
    if (!part) {
        throw engine::Error("Part not found: " + partName);
    }
    const engine::Point origin = part->transformationMatrixTo(player.get()).transform(engine::Point{0, 0});
    const sspjplayer::Anime& anime = *player->anime();
    // The part's origin is taken as its centre, so this is its top left corner on the canvas. With
    // a canvas width of 640, an origin at 20 and a part width of 200, x is 320 + 20 - 100 = 240.
    const auto x = static_cast<float>(anime.canvasWidth() / 2 + origin.x - part->width() / 2);
    const auto y = static_cast<float>(anime.canvasHeight() / 2 + origin.y - part->height() / 2);

    auto texture = engine::RenderTexture::create(*context.renderer, width, height);
    // Shifting by -x and -y brings that corner to 0, 0 of the texture. The whole player is drawn,
    // not just the part, so anything else of the anime inside the area shows too.
    texture->draw(*context.renderer, *player,
                  engine::Matrix::translation(-x, -y) * player->transformationMatrix());
    return texture;
}

} // namespace vesk::common
