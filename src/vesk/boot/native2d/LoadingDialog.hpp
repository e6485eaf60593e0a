#pragma once
// The start-up logo overlay on the overlay layer: the maker's logo from the packaged files, the
// app version and a hidden progress bar that follows the first asset queue; "complete" once the
// queue is done.

#include "engine/display/EventDispatcher.hpp"
#include "engine/overlay/OverlayObject.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class OverlayPicture;
class OverlayText;
} // namespace vesk::engine

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::boot::native2d {

class ProgressBar;

class LoadingDialog : public engine::OverlayObject, public engine::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* LOGO_FILE = "ui/start/image/mervane_logo.jpg";
    static constexpr const char* VERSION_PREFIX = "ver. ";
    static constexpr float VERSION_SIZE = 20;
    static constexpr float BAR_WIDTH = 175;
    static constexpr float BAR_HEIGHT = 20;
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 1136;

    using Log = std::function<void(const std::string&)>;

    // Reads and decodes the logo at once; without it (missing or undecodable) one line goes to
    // the log (standard error when empty) and the overlay shows the rest.
    explicit LoadingDialog(float scaleFactor, Log log = {});
    ~LoadingDialog() override;

    // Sets the bar to 0 and runs the store's queue; the bar follows its progress.
    void startWithAssetManager(utils::IAssetManager& store);
    void dispose();

    // Null when the logo could not be shown.
    [[nodiscard]] const std::shared_ptr<engine::OverlayPicture>& logo() const { return logo_; }
    [[nodiscard]] const engine::OverlayText& versionText() const { return *version_; }
    [[nodiscard]] const ProgressBar& progressBar() const { return *bar_; }

private:
    std::shared_ptr<engine::OverlayPicture> logo_;
    std::shared_ptr<engine::OverlayText> version_;
    std::shared_ptr<ProgressBar> bar_;
    bool completed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vesk::boot::native2d
