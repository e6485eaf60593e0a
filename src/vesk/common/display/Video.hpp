#pragma once
// A video file played into the display list from construction, at the sound effects' volume
// (doubled, at most full, on Android). "END" comes once when playback has stopped at the end of
// the file; a file that is not found writes the debug line "Unable to locate video: " and the
// path, and never ends.

#include "engine/display/DisplayObjectContainer.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class AudioBackend;
class Renderer;
class VideoView;
} // namespace vesk::engine

namespace vesk::common {

class Video : public engine::DisplayObjectContainer {
public:
    static constexpr const char* END = "END";

    struct Context {
        engine::Renderer* renderer = nullptr;
        // Where the sound track plays; none: the sound manager's backend.
        std::shared_ptr<engine::AudioBackend> audio;
        // The platform number (DeviceUtil.osType); 0: the running system's.
        int osType = 0;
        // Debug lines; none: the debug log.
        std::function<void(const std::string&)> log;
    };

    // Throws ArgumentError without a renderer.
    Video(std::string url, Context context);
    ~Video() override;

    // The SE volume, doubled and limited to 1 on Android.
    [[nodiscard]] static double volumeFor(double seVolume, int osType);

    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] const std::shared_ptr<engine::VideoView>& view() const { return view_; }
    // Releases the texture, stops following the stream and closes it.
    void dispose() override;

private:
    std::string url_;
    std::shared_ptr<engine::VideoView> view_;
    engine::ListenerHandle ended_;
    bool endReported_ = false;
};

} // namespace vesk::common
