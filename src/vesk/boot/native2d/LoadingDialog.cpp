/*
 * Builds the start-up overlay from a centred logo, the version line and a hidden bar, then lets an
 * asset queue drive it. The queue's progress callback sets the bar's ratio and, on first reaching
 * 1, dispatches COMPLETE. The callback can outlive the overlay, so it checks a shared token that
 * dispose() or destruction releases.
 */
#include "vesk/boot/native2d/LoadingDialog.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/native2d/ProgressBar.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/app/PackagedFile.hpp"
#include "engine/image/ImageDecoder.hpp"
#include "engine/overlay/OverlayPicture.hpp"
#include "engine/overlay/OverlayText.hpp"

#include <cstdio>

namespace vesk::boot::native2d {
namespace {

std::shared_ptr<engine::OverlayPicture> readLogo(const LoadingDialog::Log& log)
{
    const auto say = [&log](const std::string& line) {
        if (log) {
            log(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    };
    const auto bytes = engine::PackagedFile::read(utils::AssetUtil::pkgDir(), LoadingDialog::LOGO_FILE);
    if (!bytes) {
        say(std::string("LoadingDialog: no logo ") + LoadingDialog::LOGO_FILE);
        return nullptr;
    }
    // Only a decoding error is turned into a log line and a null logo; any other exception leaves
    // the constructor.
    try {
        auto pixels = engine::ImageDecoder::decodeBgra(*bytes);
        return std::make_shared<engine::OverlayPicture>(pixels.width, pixels.height, std::move(pixels.bgra));
    } catch (const engine::ImageDecodeError& e) {
        say(std::string("LoadingDialog: logo not shown: ") + e.what());
        return nullptr;
    }
}

} // namespace

LoadingDialog::LoadingDialog(float scaleFactor, Log log)
    : logo_(readLogo(log)),
      version_(std::make_shared<engine::OverlayText>(
          VERSION_PREFIX + Vesk::appVersion(),
          engine::TextFormat{.font = "NotoSans", .size = VERSION_SIZE, .color = 0xAAAAAA}, WIDTH)),
      bar_(std::make_shared<ProgressBar>(BAR_WIDTH, BAR_HEIGHT))
{
    if (logo_) {
        // Undoes the display scale, so a factor of 2 gives 0.5; zero, negative or not-a-number
        // gives 1. It is set before the logo's width and height are read for centring.
        const float scale = scaleFactor > 0 ? 1 / scaleFactor : 1;
        logo_->scaleX = scale;
        logo_->scaleY = scale;
        logo_->x = (WIDTH - logo_->width()) / 2;
        logo_->y = (HEIGHT - logo_->height()) / 2;
        addChild(logo_);
    }
    version_->y = HEIGHT - 3 * VERSION_SIZE;
    addChild(version_);
    // The bar stays hidden; its ratio still follows the queue.
    bar_->x = (WIDTH - BAR_WIDTH) / 2;
    // Centres the bar in the lowest third of the screen: 757.3 + (378.7 - 20) / 2 is about 936.7.
    bar_->y = HEIGHT * 2 / 3 + (HEIGHT / 3 - BAR_HEIGHT) / 2;
    bar_->visible = false;
    addChild(bar_);
}

LoadingDialog::~LoadingDialog() = default;

void LoadingDialog::startWithAssetManager(utils::IAssetManager& store)
{
    bar_->setRatio(0);
    const std::weak_ptr<bool> alive = alive_;
    store.loadQueue([this, alive](double progress) {
        if (alive.expired()) {
            return;
        }
        bar_->setRatio(static_cast<float>(progress));
        // The flag is raised before the dispatch, so neither a repeated report of 1 nor a later
        // queue on the same overlay sends COMPLETE again.
        if (progress >= 1 && !completed_) {
            completed_ = true;
            dispatchEventWith(COMPLETE);
        }
    });
}

void LoadingDialog::dispose()
{
    // From here on late progress reports return early and no longer touch the bar.
    alive_.reset();
    bar_->dispose();
}

} // namespace vesk::boot::native2d
