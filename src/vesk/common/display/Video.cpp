/*
 * Wraps a video view as a child, choosing its sound output and volume from the context and the
 * sound manager. The view's end event is passed on as this object's own END.
 */
#include "vesk/common/display/Video.hpp"

#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/video/VideoView.hpp"

#include <algorithm>

namespace vesk::common {

// On Android 0.4 becomes 0.8 and 0.7 is held at 1; elsewhere the value passes unchanged.
double Video::volumeFor(double seVolume, int osType)
{
    return osType == utils::DeviceUtil::ANDROID ? std::min(1.0, seVolume * 2) : seVolume;
}

Video::Video(std::string url, Context context) : url_(std::move(url))
{
    if (!context.renderer) {
        throw engine::ArgumentError("Video needs a renderer");
    }
    auto& sounds = SoundManager::instance();
    const int os = context.osType != 0 ? context.osType : utils::DeviceUtil::osType();
    engine::VideoView::Options options;
    options.audio = context.audio ? std::move(context.audio) : sounds.backend();
    // Read once here; this class does not pass later changes of the setting to the view.
    options.volume = volumeFor(sounds.setting()->seVolume, os);
    options.log = std::move(context.log);
    view_ = std::make_shared<engine::VideoView>(*context.renderer, url_, std::move(options));
    ended_ = view_->addEventListener(engine::VideoView::END, [this](engine::Event&) {
        if (!endReported_) {
            endReported_ = true;
            dispatchEventWith(END);
        }
    });
    addChild(view_);
}

Video::~Video() = default;

void Video::dispose()
{
    // Dropped first, so disposing the view cannot dispatch END from here.
    ended_.reset();
    if (view_) {
        view_->dispose();
    }
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::common
