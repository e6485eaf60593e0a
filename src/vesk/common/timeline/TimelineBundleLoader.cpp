/*
 * Runs a BundleConverter on a juggler and reports its end as COMPLETE or FAILED. load() makes a
 * new Driver, adds it to the juggler and starts the conversion, which the juggler then advances
 * frame by frame. The Driver is an object of its own because the juggler shares ownership of it
 * and may still hold it when the loader is gone. A finished bundle stays in the loader until
 * dispose() or until a later load replaces it.
 */
#include "vesk/common/timeline/TimelineBundleLoader.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <exception>

namespace vesk::common {

// Advances the converter and turns a thrown conversion error into FAILED before throwing it on.
class TimelineBundleLoader::Driver : public engine::Animatable {
public:
    Driver(TimelineBundleLoader& owner, engine::BundleConverter::AtlasLookup lookup)
        : owner_(&owner), converter_(std::make_shared<engine::BundleConverter>(std::move(lookup)))
    {
    }
    void advanceTime(double seconds) override
    {
        try {
            converter_->advanceTime(seconds);
        } catch (const std::exception& e) {
            failed_ = true;
            if (owner_) {
                owner_->dispatchEventWith(FAILED, false, std::string(e.what()));
            }
            throw;
        }
    }
    // Counting as finished after a failure or without an owner lets the juggler drop the driver
    // with no explicit removal.
    [[nodiscard]] bool isFinished() const override { return failed_ || !owner_ || converter_->isFinished(); }
    void start(const std::filesystem::path& file, bool async, double scale, double contentScaleFactor)
    {
        converter_->setAsync(async);
        try {
            converter_->convert(file, scale, contentScaleFactor);
        } catch (const std::exception& e) {
            failed_ = true;
            owner_->dispatchEventWith(FAILED, false, std::string(e.what()));
            throw;
        }
    }
    void detach() { owner_ = nullptr; }
    [[nodiscard]] engine::BundleConverter& converter() { return *converter_; }

private:
    TimelineBundleLoader* owner_;
    std::shared_ptr<engine::BundleConverter> converter_;
    bool failed_ = false;
};

TimelineBundleLoader::TimelineBundleLoader(engine::Juggler& juggler,
                                           engine::BundleConverter::AtlasLookup lookup)
    : juggler_(juggler), lookup_(std::move(lookup))
{
}

TimelineBundleLoader::~TimelineBundleLoader()
{
    dispose();
}

void TimelineBundleLoader::load(const std::filesystem::path& file, bool async, double defaultScale,
                                double defaultContentScaleFactor)
{
    // An earlier driver still converting now counts as finished and can't send FAILED through this
    // loader any more.
    if (driver_) {
        driver_->detach();
    }
    driver_ = std::make_shared<Driver>(*this, lookup_);
    completeHandle_ =
        driver_->converter().addEventListener(engine::BundleConverter::COMPLETE, [this](engine::Event&) {
            completeHandle_.reset();
            // Stored before COMPLETE goes out, so that listeners can take it from the loader.
            bundle_ = driver_->converter().bundle();
            dispatchEventWith(COMPLETE);
        });
    juggler_.add(driver_);
    driver_->start(file, async, defaultScale, defaultContentScaleFactor);
}

void TimelineBundleLoader::dispose()
{
    removeEventListeners();
    completeHandle_.reset();
    if (driver_) {
        driver_->detach();
        driver_.reset();
    }
    // Gives up just the loader's own reference; a listener that took the bundle keeps it.
    bundle_.reset();
}

} // namespace vesk::common
