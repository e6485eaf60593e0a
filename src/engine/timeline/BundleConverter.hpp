#pragma once
// Turns a bundle file into a TimelineBundle: reads its configuration (on a worker thread when
// asked), finds a texture source for each atlas picture beside the file through the atlas
// lookup, asks the sources of the chosen scale for their textures and dispatches COMPLETE on
// a later frame, once every source it asked is ready. Failures are thrown from convert() or
// from the frame step, as Error with their message.

#include "engine/display/Animatable.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/timeline/BundleConfig.hpp"
#include "engine/timeline/TextureSource.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>

namespace vesk::engine {

class Juggler;
class Renderer;
class TimelineBundle;

class BundleConverter : public EventDispatcher, public Animatable {
public:
    static constexpr const char* COMPLETE = "complete";

    // Makes the source of one atlas picture: the path of its ".png" name beside the bundle file.
    using AtlasLookup = std::function<std::shared_ptr<TextureSource>(const std::filesystem::path& png,
                                                                     const AtlasConfig& atlas)>;

    // The runtime's own lookup: the PNG file, else Error "File or directory not found: '" + path + "'".
    [[nodiscard]] static AtlasLookup defaultLookup(Renderer& renderer);

    explicit BundleConverter(AtlasLookup lookup);
    ~BundleConverter() override;

    void setAsync(bool async) { async_ = async; }
    [[nodiscard]] bool async() const { return async_; }

    // Starts the conversion and returns; the caller schedules this converter on its juggler.
    // A scale or content scale factor of NaN takes the first atlas's.
    void convert(const std::filesystem::path& file, double scale = std::numeric_limits<double>::quiet_NaN(),
                 double contentScaleFactor = std::numeric_limits<double>::quiet_NaN());

    // Blocks until an asynchronous parse has finished, at most `limit`. For tests and tools
    // that step the clock by hand; the frame loop never waits.
    bool waitForParse(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // The bundle, from COMPLETE on.
    [[nodiscard]] const std::shared_ptr<TimelineBundle>& bundle() const { return bundle_; }

    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override
    {
        return state_ == State::Complete || state_ == State::Idle;
    }

private:
    enum class State { Idle, Parsing, Loading, Complete };
    void build(BundleConfig config);
    [[nodiscard]] bool allAskedReady() const;

    AtlasLookup lookup_;
    bool async_ = false;
    State state_ = State::Idle;
    std::filesystem::path file_;
    double scale_ = 0, contentScaleFactor_ = 0;
    std::future<BundleConfig> parsing_;
    std::shared_ptr<TimelineBundle> pending_;
    std::vector<std::shared_ptr<TextureSource>> asked_;
    std::shared_ptr<TimelineBundle> bundle_;
};

} // namespace vesk::engine
