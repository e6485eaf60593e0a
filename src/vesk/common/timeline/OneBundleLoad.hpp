#pragma once
// One timeline bundle loaded for a screen: hands the bundle to a function once, lets its loader go
// after that call, and drops a load still running when cancelled or destroyed.

#include "engine/display/EventDispatcher.hpp"
#include "engine/timeline/BundleConverter.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace vesk::engine {
class Juggler;
class Renderer;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::common {

class IAssets;
class TimelineBundleLoader;

class OneBundleLoad {
public:
    using Done = std::function<void(std::shared_ptr<engine::TimelineBundle>)>;

    OneBundleLoad() = default;
    OneBundleLoad(const OneBundleLoad&) = delete;
    OneBundleLoad& operator=(const OneBundleLoad&) = delete;
    ~OneBundleLoad();

    // The given lookup, else with a renderer the RQZ lookup on the services of the screen's root layer.
    [[nodiscard]] static engine::BundleConverter::AtlasLookup
    lookupFor(engine::BundleConverter::AtlasLookup lookup, engine::Renderer* renderer, const IAssets* assets);
    // Loads the file asynchronously; `done` runs once, in the frame the bundle is ready.
    void start(engine::Juggler& juggler, engine::BundleConverter::AtlasLookup lookup,
               const std::filesystem::path& file, Done done);
    void cancel();

private:
    std::shared_ptr<TimelineBundleLoader> loader_;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::common
