#pragma once
// The entry object of the application: on top of the reusable start-up it shows the logo, sets a
// random leader, loads the packaged loading animation and the first packaged assets into the root
// asset layer behind the logo, then starts the root frame and removes the logo, at least 1,150 ms
// after the queue started and 150 ms after the boot screen went up.

#include "vesk/OuterFrame.hpp"
#include "vesk/common/display/AssetServices.hpp"
#include "vesk/common/display/StartupBase.hpp"
#include "vesk/metrics/Tracker.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class DelayedCall;
class Juggler;
class OverlayObject;
class TimelineBundle;
} // namespace vesk::engine
namespace vesk::boot::native2d {
class LoadingDialog;
} // namespace vesk::boot::native2d

namespace vesk {

class Startup : public common::StartupBase {
public:
    using Bundle = std::shared_ptr<engine::TimelineBundle>;

    static constexpr double LOGO_MIN_MS = 1000;
    static constexpr double LOGO_AFTER_START_MS = 150;

    struct Services {
        OuterFrame::Parts frameParts;
        // Loads the packaged loading animation and calls back once, with null when it is unreadable.
        std::function<void(std::function<void(const Bundle&)>)> loadLoadingBundle;
        common::AssetServices assetServices;
        // Runs the logo's removal; must outlive the entry object.
        engine::Juggler* juggler = nullptr;
        // The overlay layer, drawn above the display list, that holds the logo.
        std::shared_ptr<engine::OverlayObject> nativeOverlay;
        // Queues the network overlay's two packaged pictures.
        std::function<void(utils::IAssetManager&)> enqueueNetworkViewAssets;
        // Milliseconds; the frame loop's clock when not given.
        std::function<double()> nowMilliseconds;
        // The screen's dots per inch for the contact report; 0 when the display does not say.
        double screenDpi = 0;
        // Analytics: the property id (empty disables it) and where hits go.
        std::string trackingId;
        metrics::TrackerServices tracker;
    };

    Startup(Host host, Services services);
    ~Startup() override;

    // Null after the logo was removed.
    [[nodiscard]] const std::shared_ptr<boot::native2d::LoadingDialog>& loadingDialog() const
    {
        return loadingDialog_;
    }
    [[nodiscard]] const std::shared_ptr<common::IAssets>& assets() const { return assets_; }
    [[nodiscard]] double logoDisplayStart() const { return logoDisplayStart_; }
    [[nodiscard]] std::shared_ptr<OuterFrame> outerFrame() const;

protected:
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> createModule() override;
    void parseCommandLine(const std::filesystem::path& currentDirectory,
                          const std::vector<std::string>& args) override;
    void startMobile() override;
    void startDesktop() override;

private:
    static Host prepare(Host host, Services& services);
    void onBundle(const Bundle& bundle);
    void onLogoComplete();
    void removeLogo();
    [[nodiscard]] double now() const;

    Services services_;
    std::shared_ptr<boot::native2d::LoadingDialog> loadingDialog_;
    std::shared_ptr<common::IAssets> assets_;
    double logoDisplayStart_ = 0;
    std::shared_ptr<engine::DelayedCall> logoRemoval_;
    engine::ListenerHandle logoComplete_;
    std::shared_ptr<Startup*> self_ = std::make_shared<Startup*>(this);
};

} // namespace vesk
