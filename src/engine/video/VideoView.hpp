#pragma once
// A video on the display list: the file is decoded off the main thread and its frames go into
// one texture, shown by an image child, on the clock of the frames (it advances on every
// frame while on the stage). "textureReady" comes when the first frame is in the texture, and
// the audio track then starts on the sound layer; "END" comes once when the stream has played
// out. A file that is not found writes one log line and sends no "END".

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/sound/SoundTransform.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {

class AudioBackend;
class Image;
class Renderer;
class SoundChannel;
class Texture;
class VideoStream;
struct VideoFrame;

class VideoView : public DisplayObjectContainer {
public:
    static constexpr const char* END = "END";
    static constexpr const char* TEXTURE_READY = "textureReady";

    struct Options {
        std::shared_ptr<AudioBackend> audio; // none: the video plays silent
        double volume = 1;
        // Where the not-found line goes; the default writes to the debug log.
        std::function<void(const std::string&)> log;
    };

    VideoView(Renderer& renderer, std::filesystem::path path, Options options);
    ~VideoView() override;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return texture_; }
    [[nodiscard]] const std::shared_ptr<SoundChannel>& audioChannel() const { return channel_; }
    [[nodiscard]] VideoStream& stream() { return *stream_; }

    void advanceTime(double seconds);

    [[nodiscard]] Rectangle localBounds() const override;
    // Stops the sound, closes the stream and releases the texture.
    void dispose() override;

private:
    void showFrame();
    void checkStatus();

    Renderer* renderer_;
    std::filesystem::path path_;
    Options options_;
    std::unique_ptr<VideoStream> stream_;
    const VideoFrame* frame_ = nullptr;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<SoundChannel> channel_;
    bool reported_ = false;
    ListenerHandle enterFrame_;
};

} // namespace vesk::engine
