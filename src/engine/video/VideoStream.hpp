#pragma once
// A video file decoded off the main thread into BGRA frames, shown by the caller's clock:
// the first frame is time 0, and advanceTime() hands out the newest frame that is due.
// Its audio track, when it has one, is decoded whole into a Sound before the first frame.

#include "engine/sound/Sound.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

struct VideoFrame {
    int width = 0, height = 0;
    double time = 0;                  // seconds from the first frame
    std::vector<std::uint8_t> pixels; // BGRA, rows of width * 4 bytes
};

class VideoStream {
public:
    enum class Status { Opening, Playing, Ended, NotFound, Failed };

    explicit VideoStream(std::filesystem::path path);
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;
    ~VideoStream();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] Status status() const;
    // Why the stream failed, for the log; empty otherwise.
    [[nodiscard]] std::string failure() const;

    // Moves the stream's clock on (it starts with the first frame) and returns the newest frame
    // now due, or null when the frame shown stays. The frame lives until the next call.
    const VideoFrame* advanceTime(double seconds);
    [[nodiscard]] double time() const { return time_; }

    // The decoded audio track; null when there is none or before the first frame.
    [[nodiscard]] std::shared_ptr<const Sound> audio() const;

    // Blocks until the decoder has filled its queue or stopped, at most `limit`. For tests and
    // tools that step the clock by hand; the frame loop never waits.
    bool waitForDecoder(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    struct Shared;
    std::filesystem::path path_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<VideoFrame> current_;
    double time_ = 0;
    bool started_ = false;
    double lastFrameEnd_ = 0;
};

} // namespace vesk::engine
