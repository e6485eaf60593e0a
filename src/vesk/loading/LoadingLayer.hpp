#pragma once
// The black full-screen "now loading" overlay: a backdrop stretched over the 640 x 1136 stage and
// a clip of the loading-animation bundle at its centre. One shared instance is shown and hidden
// through the static calls; other instances (private copies, the download view) are ordinary.
// Without a bundle the overlay is the backdrop alone.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/timeline/BundleConverter.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class Juggler;
class MovieClip;
class Renderer;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::common {
struct AssetServices;
}

namespace vesk::loading {

class LoadingLayer : public engine::DisplayObjectContainer {
public:
    static constexpr const char* DEFAULT_LINKAGE = "NowLoading";
    static constexpr const char* DOWNLOADING_LINKAGE = "Downloading";
    static constexpr const char* TIMELINE = "loading";
    static constexpr const char* BACKDROP_REGION = "Color0xFF000000";
    // The bundle file in the package tree.
    static constexpr const char* BUNDLE_FILE = "loading/loading.tlb";
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 1136;

    using Bundle = std::shared_ptr<engine::TimelineBundle>;
    // Receives the bundle, or null when it could not be read.
    using BundleCallback = std::function<void(const Bundle&)>;

    // What the static calls run on; installed once at start-up.
    struct Services {
        engine::Juggler* juggler = nullptr;
        engine::BundleConverter::AtlasLookup atlasLookup;
        // The container that start() uses without one.
        std::weak_ptr<engine::DisplayObjectContainer> stage;
        // One line for a bundle that could not be read.
        std::function<void(const std::string&)> report;

        // The RQZ-first atlas lookup over the renderer and the asset services.
        [[nodiscard]] static Services standard(engine::Juggler& juggler, engine::Renderer& renderer,
                                               const common::AssetServices& assets,
                                               std::weak_ptr<engine::DisplayObjectContainer> stage);
    };
    static void installServices(Services services);

    // Throws Error "Unknown clip: " for a linkage the bundle lacks.
    explicit LoadingLayer(const Bundle& bundle, const std::string& linkage = DEFAULT_LINKAGE);
    ~LoadingLayer() override;

    // Reads the bundle file of the package tree and calls back once, on a later frame, with the
    // bundle; with null (after one report) when the file cannot be read or converted.
    static void load(BundleCallback callback);
    [[nodiscard]] static bool isInit();
    // Makes the shared instance once: from the bundle at once, or after load() without one.
    // Does nothing, the callback included, once the instance exists.
    static void init(std::function<void()> callback = {}, const Bundle& bundle = nullptr);
    // Ignored before init: shows the shared instance on top of the container (the stage when
    // null) and plays its clip.
    static void start(engine::DisplayObjectContainer* container = nullptr);
    // Ignored before init: hides the shared instance, stops its clip and takes it off its parent.
    static void end();
    // The shared instance, or null before init.
    [[nodiscard]] static std::shared_ptr<LoadingLayer> shared();
    // Disposes the shared instance and forgets it (the end of the process, and tests).
    static void shutdown();

    // Does nothing for the shared instance.
    void dispose() override;

protected:
    virtual void add(engine::DisplayObjectContainer& container);
    virtual void remove();

    // The clip at the centre; null without a bundle.
    std::shared_ptr<engine::MovieClip> _nowLoadingMC;

private:
    bool isShared_ = false;
};

} // namespace vesk::loading
