/*
 * Builds the overlay and manages its shared instance through two process-wide slots, one for the
 * services and one for the instance. init makes the instance, directly from a given bundle or
 * through load, which needs the installed juggler and atlas lookup, so installServices has to come
 * before an init without a bundle. start and end move the instance on and off a container, and
 * shutdown empties its slot. While isShared_ is set, dispose leaves the instance intact, so it can
 * be shown again.
 */
#include "vesk/loading/LoadingLayer.hpp"

#include "vesk/common/display/AssetServices.hpp"
#include "vesk/common/timeline/RqzAtlasLookup.hpp"
#include "vesk/common/timeline/TimelineBundleLoader.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <exception>

namespace vesk::loading {
namespace {

LoadingLayer::Services& installed()
{
    static LoadingLayer::Services services;
    return services;
}

std::shared_ptr<LoadingLayer>& sharedSlot()
{
    static std::shared_ptr<LoadingLayer> instance;
    return instance;
}

void report(const std::string& line)
{
    if (installed().report) {
        installed().report(line);
    }
}

std::shared_ptr<engine::DisplayObject> backdrop(const LoadingLayer::Bundle& bundle)
{
    if (!bundle) {
        return std::make_shared<engine::Quad>(LoadingLayer::WIDTH, LoadingLayer::HEIGHT, 0x000000);
    }
    auto image = bundle->createImage(LoadingLayer::TIMELINE, LoadingLayer::BACKDROP_REGION);
    const auto bounds = image->localBounds();
    // The scale is the stage size over the image's own size: a 64 by 64 region gets 10 across and
    // 17.75 down. An empty region keeps its scale, since the division would be by zero.
    if (bounds.width > 0 && bounds.height > 0) {
        image->setScaleX(LoadingLayer::WIDTH / bounds.width);
        image->setScaleY(LoadingLayer::HEIGHT / bounds.height);
    }
    return image;
}

} // namespace

LoadingLayer::Services LoadingLayer::Services::standard(engine::Juggler& juggler, engine::Renderer& renderer,
                                                        const common::AssetServices& assets,
                                                        std::weak_ptr<engine::DisplayObjectContainer> stage)
{
    Services services;
    // Kept as a bare pointer, so the juggler must outlive the installed services; the stage is
    // held weakly and may go first.
    services.juggler = &juggler;
    services.atlasLookup = common::RqzAtlasLookup::make(renderer, assets);
    services.stage = std::move(stage);
    services.report = assets.trace;
    return services;
}

void LoadingLayer::installServices(Services services)
{
    installed() = std::move(services);
}

LoadingLayer::LoadingLayer(const Bundle& bundle, const std::string& linkage)
{
    addChild(backdrop(bundle));
    if (bundle) {
        _nowLoadingMC = bundle->createClip(TIMELINE, linkage);
        _nowLoadingMC->setPosition(WIDTH / 2, HEIGHT / 2);
        addChild(_nowLoadingMC);
    }
}

LoadingLayer::~LoadingLayer() = default;

void LoadingLayer::load(BundleCallback callback)
{
    const Services& services = installed();
    // Without a juggler nothing can drive the load, so the callback gets its null before load
    // returns.
    if (!services.juggler) {
        report("loading bundle: no frame scheduler");
        callback(nullptr);
        return;
    }
    // The load keeps itself alive through its listeners until one of the two events settles it.
    struct Pending {
        std::shared_ptr<common::TimelineBundleLoader> loader;
        engine::ListenerHandle complete;
        engine::ListenerHandle failed;
        BundleCallback callback;

        void settle(Bundle bundle)
        {
            // The record, its loader and the two listeners hold one another, and dropping the
            // handles and the loader breaks that ring. The local share keeps the loader alive
            // through its own dispose(), and the callback runs last, after the cleanup.
            const auto keep = loader;
            const BundleCallback done = std::move(callback);
            complete.reset();
            failed.reset();
            loader.reset();
            keep->dispose();
            if (done) {
                done(bundle);
            }
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->loader = std::make_shared<common::TimelineBundleLoader>(*services.juggler, services.atlasLookup);
    pending->callback = std::move(callback);
    pending->complete =
        pending->loader->addEventListener(common::TimelineBundleLoader::COMPLETE, [pending](engine::Event&) {
            // The bundle is fetched first because settle disposes the loader.
            Bundle bundle = pending->loader->timelineBundle();
            pending->settle(std::move(bundle));
        });
    pending->failed = pending->loader->addEventListener(
        common::TimelineBundleLoader::FAILED, [pending](engine::Event&) { pending->settle(nullptr); });
    // A share of its own, because FAILED can settle the load and drop the record's loader while
    // load() is still running.
    const auto loader = pending->loader;
    try {
        loader->load(utils::AssetUtil::resolveNativePkgFile(BUNDLE_FILE));
    } catch (const std::exception& error) {
        // FAILED has called back already; a failure on a later frame reaches the error handler.
        report(std::string("loading bundle: ") + error.what());
    }
}

bool LoadingLayer::isInit()
{
    return sharedSlot() != nullptr;
}

void LoadingLayer::init(std::function<void()> callback, const Bundle& bundle)
{
    if (isInit()) {
        return;
    }
    const auto make = [callback = std::move(callback)](const Bundle& from) {
        // Tested again because another init may have started while this bundle was loading. The
        // first to finish makes the instance; the later one ends here without its callback.
        if (isInit()) {
            return;
        }
        auto layer = std::make_shared<LoadingLayer>(from);
        layer->isShared_ = true;
        layer->setVisible(false);
        if (layer->_nowLoadingMC) {
            layer->_nowLoadingMC->stop();
        }
        sharedSlot() = std::move(layer);
        if (callback) {
            callback();
        }
    };
    if (bundle) {
        make(bundle);
    } else {
        // A failed load passes null to the same function, which still makes the instance, with the
        // backdrop alone, and runs the callback.
        load(make);
    }
}

void LoadingLayer::start(engine::DisplayObjectContainer* container)
{
    const auto& layer = sharedSlot();
    if (!layer) {
        return;
    }
    // Owns the stage until the call ends, since the container is only a bare pointer to it.
    std::shared_ptr<engine::DisplayObjectContainer> stage;
    if (!container) {
        stage = installed().stage.lock();
        container = stage.get();
    }
    layer->setVisible(true);
    // Taking the layer off first makes it the last child when it is added again, above children
    // added since, even if it was already in this container.
    layer->removeFromParent();
    // With no container given and the stage gone, the layer stays without a parent, although it is
    // marked visible and its clip plays.
    if (container) {
        layer->add(*container);
    }
    if (layer->_nowLoadingMC) {
        layer->_nowLoadingMC->play();
    }
}

void LoadingLayer::end()
{
    const auto& layer = sharedSlot();
    if (!layer) {
        return;
    }
    layer->setVisible(false);
    if (layer->_nowLoadingMC) {
        layer->_nowLoadingMC->stop();
    }
    layer->remove();
}

std::shared_ptr<LoadingLayer> LoadingLayer::shared()
{
    return sharedSlot();
}

void LoadingLayer::shutdown()
{
    // The slot is emptied before the teardown, so isInit() is already false while the layer is
    // being disposed.
    const auto layer = std::move(sharedSlot());
    sharedSlot().reset();
    if (layer) {
        layer->removeFromParent();
        // Must be cleared before dispose(), which returns at once for a shared layer.
        layer->isShared_ = false;
        layer->dispose();
    }
}

void LoadingLayer::add(engine::DisplayObjectContainer& container)
{
    // Needs a layer owned by a shared_ptr; shared_from_this() throws for any other.
    container.addChild(shared_from_this());
}

void LoadingLayer::remove()
{
    removeFromParent();
}

void LoadingLayer::dispose()
{
    if (isShared_ || disposed()) {
        return;
    }
    DisplayObjectContainer::dispose();
    _nowLoadingMC.reset();
}

} // namespace vesk::loading
