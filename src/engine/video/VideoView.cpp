/*
 * Shows a VideoStream as an image on the display list. Each enterFrame moves the stream's clock; a
 * new frame goes to showFrame(), which builds texture, image and sound the first time and only
 * uploads afterwards. checkStatus() then reports the end or a failure once.
 */
#include "engine/video/VideoView.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/sound/AudioBackend.hpp"
#include "engine/sound/SoundChannel.hpp"
#include "engine/video/VideoStream.hpp"

#include <SDL.h>

namespace vesk::engine {

VideoView::VideoView(Renderer& renderer, std::filesystem::path path, Options options)
    : renderer_(&renderer), path_(std::move(path)), options_(std::move(options)),
      stream_(std::make_unique<VideoStream>(path_))
{
    if (!options_.log) {
        options_.log = [](const std::string& line) { SDL_Log("%s", line.c_str()); };
    }
    enterFrame_ = addEventListener(ENTER_FRAME, [this](Event& event) {
        if (const double* seconds = event.dataAs<double>()) {
            advanceTime(*seconds);
        }
    });
}

VideoView::~VideoView()
{
    if (channel_) {
        channel_->stop();
    }
    if (texture_) {
        // The callback captures this view, while the texture is shared and may outlive it.
        texture_->setRestoreCallback({});
    }
}

void VideoView::advanceTime(double seconds)
{
    if (disposed() || !stream_) {
        return;
    }
    if (const VideoFrame* frame = stream_->advanceTime(seconds)) {
        frame_ = frame;
        showFrame();
    }
    checkStatus();
}

void VideoView::showFrame()
{
    const VideoFrame& frame = *frame_;
    if (texture_) {
        // The texture keeps its first size, which fits because the stream drops frames of any
        // other size.
        texture_->root().uploadBgra(frame.pixels);
        return;
    }
    texture_ = Texture::fromBgra(*renderer_, frame.pixels, frame.width, frame.height, 1);
    // Puts the last shown frame back when the texture has to be restored, since no new one may be
    // due.
    texture_->setRestoreCallback([this] {
        if (texture_ && frame_) {
            texture_->root().uploadBgra(frame_->pixels);
        }
    });
    image_ = std::make_shared<Image>(texture_);
    addChild(image_);
    if (options_.audio) {
        // The stream gives out its track only once the first frame was taken, so this cannot move
        // to the constructor.
        if (const auto track = stream_->audio()) {
            channel_ = options_.audio->play(track, 0, 1, SoundTransform{options_.volume});
        }
    }
    dispatchEventWith(TEXTURE_READY);
}

void VideoView::checkStatus()
{
    // A TEXTURE_READY listener may have disposed the view just before, which leaves no stream to
    // ask.
    if (reported_ || !stream_) {
        return;
    }
    switch (stream_->status()) {
    case VideoStream::Status::NotFound:
        reported_ = true;
        options_.log("Unable to locate video: " + path_.string());
        break;
    case VideoStream::Status::Failed:
        reported_ = true;
        options_.log("Unable to play video: " + path_.string() + ": " + stream_->failure());
        break;
    case VideoStream::Status::Ended:
        reported_ = true;
        dispatchEventWith(END);
        break;
    default:
        break;
    }
}

Rectangle VideoView::localBounds() const
{
    return DisplayObjectContainer::localBounds();
}

void VideoView::dispose()
{
    enterFrame_.reset();
    if (channel_) {
        channel_->stop();
        channel_.reset();
    }
    stream_.reset();
    // It pointed into the stream just destroyed.
    frame_ = nullptr;
    if (texture_) {
        texture_->setRestoreCallback({});
    }
    DisplayObjectContainer::dispose();
    image_.reset();
    texture_.reset();
}

} // namespace vesk::engine
