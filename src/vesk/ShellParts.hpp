#pragma once
// The root frame's parts in the running client: the boot screen, the common frame (or a footer of
// kit buttons while the resources lack its project), the network overlay, the title reload of a
// return to the title, the stage as the overlay's parent and the sound manager.

#include "vesk/ChainBattleContainer.hpp"
#include "vesk/OuterFrame.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class Juggler;
class Renderer;
class Stage;
} // namespace vesk::engine
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk {

struct ShellContext {
    engine::Juggler* juggler = nullptr;
    engine::Renderer* renderer = nullptr;
    std::weak_ptr<engine::Stage> stage;
    // The application's clean quit.
    std::function<void()> quit;
};

// What one batch queues into a layer: assets and sprite-animation projects.
struct LayerBatch {
    std::function<void(utils::IAssetManager&)> enqueueAssets;
    std::function<void(sspjplayer::SspjLoaderManager&)> enqueueSspjs;
};

// Also installs the control players of the sprite-animation controls over the context's scheduler
// and renderer.
[[nodiscard]] OuterFrame::Parts makeShellParts(const ShellContext& context);

// Queues the batch's projects (those the layer chain lacks) and assets, loads them into the layer
// and calls back with the names of the projects that failed (none: all are in the layer).
void loadIntoLayer(const OuterFrame::Assets& assets, const ShellContext& context, const LayerBatch& batch,
                   std::function<void(std::vector<std::string>)> done);
// The title's packaged assets and projects.
[[nodiscard]] LayerBatch titleBatch();
// The common frame's fonts and project; nothing when the resource tree lacks the project.
[[nodiscard]] LayerBatch frameBatch();
// The home level that the boot loads into the root layer: the frame's assets, and a loader of its
// projects on services that live as long as the returned function.
void enqueueHomeAssets(utils::IAssetManager& store);
[[nodiscard]] std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()>
homeProjectLoader(const ShellContext& context);
// A maker of empty project loaders for a screen's own projects (resolved under "all/"), on services
// that live as long as the returned function.
[[nodiscard]] std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()>
screenProjectLoader(const ShellContext& context);

// The battle screen's services: its project loads from the maker, the context's scheduler and
// renderer, and the scene on the hub's channel and pop-up layer.
[[nodiscard]] ChainBattleContainer::Services
battleServices(const ShellContext& context,
               std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader);

} // namespace vesk
