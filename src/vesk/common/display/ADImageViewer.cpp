/*
 * Shows a single picture and takes itself down through close(), whichever way it ends: a refused
 * name, a loading error or a touch. initialize() resolves the file and sets up the loader and
 * listeners, and dispose() lets go of them.
 */
#include "vesk/common/display/ADImageViewer.hpp"

#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/TouchEvent.hpp"

namespace vesk::common {

ADImageViewer::ADImageViewer(std::string imagePath) : imagePath_(std::move(imagePath)) {}

std::string ADImageViewer::fileOf(const std::string& imagePath)
{
    return utils::AssetUtil::resolveOutsideName("common/image/ad/" + imagePath + ".jpg");
}

void ADImageViewer::initialize()
{
    engine::LayoutGroup::initialize();
    const std::string file = fileOf(imagePath_);
    if (file == utils::AssetUtil::REFUSED_FILE) {
        // A refused name is a missing picture; the viewer goes once it has been shown.
        const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
        // Holds the viewer weakly: if it is released before the timeout runs, lock() gives null
        // and nothing is closed.
        const auto close = [weak] {
            if (const auto self = std::static_pointer_cast<ADImageViewer>(weak.lock())) {
                self->close();
            }
        };
        if (const auto& setTimeout = CustomImageLoader::services().setTimeout) {
            setTimeout(close, 0);
        } else {
            // Without a timer service the viewer closes before initialize() returns.
            close();
        }
        return;
    }
    image_ = std::make_shared<CustomImageLoader>();
    ioError_ = image_->addEventListener(CustomImageLoader::IO_ERROR, [this](engine::Event&) { close(); });
    image_->setSource(std::filesystem::path(file));
    addChild(image_);
    touch_ = addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) {
        if (static_cast<engine::TouchEvent&>(event).touch(*this, engine::TouchPhase::Began)) {
            close();
        }
    });
}

void ADImageViewer::close()
{
    // An error and a touch may both ask to close; the second finds the viewer disposed.
    if (disposed()) {
        return;
    }
    // Kept alive until the removal and release are done.
    const auto self = shared_from_this();
    removeFromParent(true);
    // Covers a viewer that the removal did not dispose.
    if (!disposed()) {
        dispose();
    }
}

void ADImageViewer::dispose()
{
    // The listeners capture a bare this, so they are released before the base class is disposed.
    ioError_.reset();
    touch_.reset();
    image_.reset();
    engine::LayoutGroup::dispose();
}

} // namespace vesk::common
