#pragma once
// Loads one timeline bundle through the runtime's converter with the RQZ-first atlas lookup, and
// dispatches COMPLETE once the bundle and its first atlas textures are ready. A conversion that
// fails dispatches FAILED (data: the message) before its error is thrown on.

#include "engine/display/EventDispatcher.hpp"
#include "engine/timeline/BundleConverter.hpp"

#include <filesystem>
#include <limits>
#include <memory>

namespace vesk::engine {
class Juggler;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::common {

class TimelineBundleLoader : public engine::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "timelineBundleLoaderComplete";
    static constexpr const char* FAILED = "timelineBundleLoaderFailed";

    TimelineBundleLoader(engine::Juggler& juggler, engine::BundleConverter::AtlasLookup lookup);
    ~TimelineBundleLoader() override;

    void load(const std::filesystem::path& file, bool async = false,
              double defaultScale = std::numeric_limits<double>::quiet_NaN(),
              double defaultContentScaleFactor = std::numeric_limits<double>::quiet_NaN());
    [[nodiscard]] const std::shared_ptr<engine::TimelineBundle>& timelineBundle() const { return bundle_; }
    // Drops the listeners and forgets the bundle; the bundle itself lives on with its taker.
    void dispose();

private:
    class Driver;

    engine::Juggler& juggler_;
    engine::BundleConverter::AtlasLookup lookup_;
    std::shared_ptr<Driver> driver_;
    engine::ListenerHandle completeHandle_;
    std::shared_ptr<engine::TimelineBundle> bundle_;
};

} // namespace vesk::common
