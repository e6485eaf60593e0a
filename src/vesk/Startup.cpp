/*
 * Carries the application from its constructor to the running root frame by a chain of callbacks.
 * The start method asks for the loading bundle, onBundle builds the root asset layer and starts
 * loading behind the logo, onLogoComplete hands that layer to the root frame, and removeLogo ends
 * the chain. The bundle reply and the delayed removal hold a weak pointer to self_, which expires
 * with this object.
 */
#include "vesk/Startup.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/boot/BootScreen.hpp"
#include "vesk/boot/native2d/LoadingDialog.hpp"
#include "vesk/home/Home.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/DelayedCall.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/overlay/OverlayObject.hpp"
#include "engine/timeline/TimelineBundle.hpp"

namespace vesk {

// Runs before the base class is constructed and before services_ exists, and so works on the
// constructor's parameter. Only the tracker is moved out; the rest goes to services_ afterwards.
// The check stands first, so a missing service throws before global state changes.
Startup::Host Startup::prepare(Host host, Services& services)
{
    if (services.juggler == nullptr || !services.nativeOverlay || !services.loadLoadingBundle) {
        throw engine::ArgumentError("Startup needs a juggler, the native overlay and the bundle loader");
    }
    metrics::TrackerServices tracker = std::move(services.tracker);
    tracker.context.osWord = utils::DeviceUtil::osTypeString();
    tracker.context.appVersion = Vesk::appVersion();
    tracker.context.deviceModel = utils::DeviceUtil::model();
    tracker.context.osVersion = utils::DeviceUtil::osVersionFull();
    metrics::Tracker::setServices(std::move(tracker));
    metrics::Tracker::setTrackingId(services.trackingId);
    home::Home::DeviceFacts facts = home::Home::deviceFacts();
    // A density of 0 falls back to the default of a fresh DeviceFacts, not to a value set earlier.
    facts.dpi = services.screenDpi > 0 ? services.screenDpi : home::Home::DeviceFacts{}.dpi;
    facts.screenWidth = static_cast<int>(host.screenWidth);
    facts.screenHeight = static_cast<int>(host.screenHeight);
    home::Home::setDeviceFacts(std::move(facts));
    return host;
}

Startup::Startup(Host host, Services services)
    : StartupBase(prepare(std::move(host), services), false), services_(std::move(services))
{
    loadingDialog_ = std::make_shared<boot::native2d::LoadingDialog>(1.0F);
    services_.nativeOverlay->addChild(loadingDialog_);
    Vesk::leaderCharId = utils::GameUtil::randomCharId(true);
}

Startup::~Startup()
{
    // With the weak pointers expired, a bundle reply that comes later finds nothing to call.
    self_.reset();
    if (logoRemoval_) {
        services_.juggler->remove(logoRemoval_.get());
    }
}

std::shared_ptr<OuterFrame> Startup::outerFrame() const
{
    return std::dynamic_pointer_cast<OuterFrame>(root());
}

double Startup::now() const
{
    return services_.nowMilliseconds ? services_.nowMilliseconds() : host().loop->clock().seconds() * 1000.0;
}

std::shared_ptr<engine::DisplayObject> Startup::createModule()
{
    return std::make_shared<OuterFrame>(services_.frameParts);
}

void Startup::parseCommandLine(const std::filesystem::path&, const std::vector<std::string>&) {}

void Startup::startMobile()
{
    const std::weak_ptr<Startup*> self = self_;
    services_.loadLoadingBundle([self](const Bundle& bundle) {
        if (const auto startup = self.lock()) {
            (*startup)->onBundle(bundle);
        }
    });
}

void Startup::startDesktop()
{
    startMobile();
}

void Startup::onBundle(const Bundle& bundle)
{
    auto root = std::make_shared<common::LayeredAssets>(nullptr, services_.assetServices);
    root->setPathResolver([](const std::string& path) {
        return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
    });
    // A null bundle is allowed: loading goes on without the animation.
    if (bundle) {
        root->addObject(std::string(Constants::LOADING_BUNDLE_NAME), bundle);
    }
    assets_ = root;
    boot::BootScreen::enqueuePkgAssets(*assets_);
    if (services_.enqueueNetworkViewAssets) {
        services_.enqueueNetworkViewAssets(*assets_);
    }
    // Listening starts before the load does, so a completion during startWithAssetManager is not
    // missed.
    logoComplete_ = loadingDialog_->addEventListener(boot::native2d::LoadingDialog::COMPLETE,
                                                     [this](engine::Event&) { onLogoComplete(); });
    logoDisplayStart_ = now();
    loadingDialog_->startWithAssetManager(*assets_);
}

void Startup::onLogoComplete()
{
    logoComplete_.reset();
    if (const auto frame = outerFrame()) {
        frame->start(assets_);
    }
    const double elapsed = now() - logoDisplayStart_;
    // The minimum counts from the logo's start: when 400 ms have passed the delay is 150 + 600 =
    // 750 ms, after 1,300 ms just 150. The juggler takes seconds, hence the division below.
    const double delay = LOGO_AFTER_START_MS + (elapsed < LOGO_MIN_MS ? LOGO_MIN_MS - elapsed : 0);
    const std::weak_ptr<Startup*> self = self_;
    logoRemoval_ = services_.juggler->delayCall(
        [self] {
            if (const auto startup = self.lock()) {
                (*startup)->removeLogo();
            }
        },
        delay / 1000.0);
}

void Startup::removeLogo()
{
    // The call has run, so the destructor has nothing left to cancel.
    logoRemoval_.reset();
    if (loadingDialog_) {
        services_.nativeOverlay->removeChild(*loadingDialog_);
        loadingDialog_->dispose();
        loadingDialog_.reset();
    }
}

} // namespace vesk
