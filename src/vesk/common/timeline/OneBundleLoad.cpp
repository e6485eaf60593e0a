/*
 * Runs one TimelineBundleLoader at a time and passes its bundle to `done`. start() first drops an
 * earlier load, then listens for COMPLETE and begins loading. The listener empties loader_ before
 * it calls `done`, so that function may itself start the next load. A failure doesn't reach
 * `done`, as only COMPLETE is listened for.
 */
#include "vesk/common/timeline/OneBundleLoad.hpp"

#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/timeline/RqzAtlasLookup.hpp"
#include "vesk/common/timeline/TimelineBundleLoader.hpp"

#include "engine/display/Juggler.hpp"

#include <utility>

namespace vesk::common {

OneBundleLoad::~OneBundleLoad()
{
    cancel();
}

engine::BundleConverter::AtlasLookup OneBundleLoad::lookupFor(engine::BundleConverter::AtlasLookup lookup,
                                                              engine::Renderer* renderer,
                                                              const IAssets* assets)
{
    if (lookup || !renderer) {
        return lookup;
    }
    // A null `assets`, or one that isn't a LayeredAssets, casts to null and gives default
    // services.
    const auto* root = dynamic_cast<const LayeredAssets*>(assets);
    return RqzAtlasLookup::make(*renderer, root ? root->services() : AssetServices{});
}

void OneBundleLoad::start(engine::Juggler& juggler, engine::BundleConverter::AtlasLookup lookup,
                          const std::filesystem::path& file, Done done)
{
    cancel();
    loader_ = std::make_shared<TimelineBundleLoader>(juggler, std::move(lookup));
    listeners_.add(loader_->addEventListener(
        TimelineBundleLoader::COMPLETE, [this, &juggler, done = std::move(done)](engine::Event&) {
            auto bundle = loader_->timelineBundle();
            const auto finish = done; // the listener holding `done` goes with the clear
            listeners_.clear();
            // The loader runs this call: it goes once the call has returned.
            juggler.delayCall([held = std::move(loader_)] { held->dispose(); }, 0);
            finish(std::move(bundle));
        }));
    loader_->load(file, true);
}

void OneBundleLoad::cancel()
{
    // Listeners go first, so nothing the loader does while it is disposed reaches `done`.
    listeners_.clear();
    if (loader_) {
        loader_->dispose();
        loader_.reset();
    }
}

} // namespace vesk::common
