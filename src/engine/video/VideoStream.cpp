/*
 * Decodes a video file on a worker thread and hands its frames to the caller by time. The worker
 * opens the file, decodes the whole audio track, then converts pictures to BGRA and pushes them
 * into a short queue, waiting while it is full. advanceTime() moves the clock, takes the frames
 * that are due and wakes the worker. Both sides meet in Shared under one mutex, while the clock
 * and the current frame belong to the calling thread alone. The destructor cancels the worker and
 * joins it.
 */
#include "engine/video/VideoStream.hpp"

#include "engine/app/Error.hpp"
#include "engine/video/detail/VideoLibrary.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vesk::engine {
namespace {

using detail::VideoLibrary;

// Bounds memory as well as lead: a 1920 x 1080 frame takes about 8.3 MB, so a full queue holds
// about 33 MB.
constexpr std::size_t kQueuedFrames = 4;
constexpr int kMaxSide = 8192;
// Ten minutes of audio. The limit is tested after each decoded frame, so the track can run
// slightly over it.
constexpr std::size_t kMaxAudioFrames = static_cast<std::size_t>(Sound::kSampleRate) * 60 * 10;

// Frees through the library's own function.
template <typename T, auto Free>
struct Freer {
    // The deleter needs the function table, so even a null handle is built with {&av}; a later
    // reset() would otherwise free through a null table.
    const VideoLibrary* av = nullptr;
    // These free functions take the address of the pointer and null it; here that is the local
    // parameter.
    void operator()(T* object) const { (av->*Free)(&object); }
};
struct SwsFreer {
    const VideoLibrary* av = nullptr;
    void operator()(SwsContext* s) const { av->swsFreeContext(s); }
};
using Format = std::unique_ptr<AVFormatContext, Freer<AVFormatContext, &VideoLibrary::formatCloseInput>>;
using Codec = std::unique_ptr<AVCodecContext, Freer<AVCodecContext, &VideoLibrary::codecFreeContext>>;
using Frame = std::unique_ptr<AVFrame, Freer<AVFrame, &VideoLibrary::frameFree>>;
using Packet = std::unique_ptr<AVPacket, Freer<AVPacket, &VideoLibrary::packetFree>>;
using Resampler = std::unique_ptr<SwrContext, Freer<SwrContext, &VideoLibrary::swrFree>>;
using Scaler = std::unique_ptr<SwsContext, SwsFreer>;

std::string errorText(const VideoLibrary& av, int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av.strerror(code, buffer, sizeof buffer);
    return buffer;
}

Format openFile(const VideoLibrary& av, const std::filesystem::path& path, int& rc)
{
    // A failed open leaves nothing to close, so the pointer gets an owner only after success. `rc`
    // goes back to the caller, which tells a missing file from other errors by it.
    AVFormatContext* raw = nullptr;
    rc = av.formatOpenInput(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        return Format(nullptr, {&av});
    }
    Format format(raw, {&av});
    rc = av.formatFindStreamInfo(format.get(), nullptr);
    return rc < 0 ? Format(nullptr, {&av}) : std::move(format);
}

Codec openDecoder(const VideoLibrary& av, AVFormatContext& format, AVMediaType type, int& index)
{
    const AVCodec* codec = nullptr;
    // Picks the stream and its decoder in one call. The caller needs `index` later to sort out the
    // packets of this stream.
    index = av.findBestStream(&format, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        return Codec(nullptr, {&av});
    }
    Codec context(av.codecAllocContext(codec), {&av});
    if (!context || av.codecParametersToContext(context.get(), format.streams[index]->codecpar) < 0 ||
        av.codecOpen(context.get(), codec, nullptr) < 0) {
        return Codec(nullptr, {&av});
    }
    return context;
}

// Runs packets of one stream through its decoder and hands each frame on; false stops early.
template <typename OnFrame>
void decodeStream(const VideoLibrary& av, AVFormatContext& format, AVCodecContext& codec, int index,
                  OnFrame&& onFrame)
{
    Packet packet(av.packetAlloc(), {&av});
    Frame frame(av.frameAlloc(), {&av});
    const auto drain = [&] {
        // One packet can yield no frame or several, so this reads until the decoder has none left.
        // The frame is unreferenced after each call, so onFrame must copy what it wants to keep.
        while (av.codecReceiveFrame(&codec, frame.get()) == 0) {
            const bool more = onFrame(*frame);
            av.frameUnref(frame.get());
            if (!more) {
                return false;
            }
        }
        return true;
    };
    while (av.readFrame(&format, packet.get()) >= 0) {
        const bool mine = packet->stream_index == index;
        if (mine && av.codecSendPacket(&codec, packet.get()) < 0) {
            av.packetUnref(packet.get());
            continue; // a damaged packet: skip it
        }
        av.packetUnref(packet.get());
        if (mine && !drain()) {
            return;
        }
    }
    // A null packet puts the decoder into draining mode, which releases the frames it held back
    // for reordering. Without it the last pictures of a file could be lost.
    av.codecSendPacket(&codec, nullptr);
    drain();
}

// Stops early, with what it has, once `cancelled` says so.
template <typename Cancelled>
std::shared_ptr<const Sound> decodeAudio(const VideoLibrary& av, const std::filesystem::path& path,
                                         const Cancelled& cancelled)
{
    int rc = 0;
    // Opens the file a second time, so reading the audio to its end does not move the read
    // position of the video pass.
    Format format = openFile(av, path, rc);
    int index = -1;
    Codec codec = format ? openDecoder(av, *format, AVMEDIA_TYPE_AUDIO, index) : Codec(nullptr, {&av});
    if (!codec) {
        return nullptr;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    if (av.swrAllocSetOpts2(&raw, &stereo, AV_SAMPLE_FMT_S16, Sound::kSampleRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0) {
        return nullptr;
    }
    const Resampler swr(raw, {&av});
    if (av.swrInit(swr.get()) < 0) {
        return nullptr;
    }
    std::vector<std::int16_t> samples;
    decodeStream(av, *format, *codec, index, [&](AVFrame& frame) {
        // This is an upper bound, so the buffer grows by `room` and is then cut to what was
        // written: with room for 2100 and 2048 converted, 2048 stay. A failed conversion adds
        // nothing.
        const int room = av.swrGetOutSamples(swr.get(), frame.nb_samples);
        if (room <= 0) {
            return true;
        }
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(room) * Sound::kChannels);
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        const int got = av.swrConvert(
            swr.get(), &out, room, const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
        samples.resize(at + static_cast<std::size_t>(std::max(0, got)) * Sound::kChannels);
        // Asking on every frame lets the destructor stop a long track without waiting for its end.
        return samples.size() / Sound::kChannels < kMaxAudioFrames && !cancelled();
    });
    if (samples.empty()) {
        return nullptr;
    }
    return std::make_shared<const Sound>(path.stem().string(), std::move(samples));
}

} // namespace

// State shared by the worker and the owner. The mutex guards all of it but `worker`, and `changed`
// serves both directions: room in the queue for the worker, frames or the end for
// waitForDecoder().
struct VideoStream::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<VideoFrame> queue;
    Status status = Status::Opening;
    std::string failure;
    bool finished = false;
    bool cancel = false;
    double frameDuration = 1.0 / 30;
    std::shared_ptr<const Sound> audio;
    std::thread worker;

    void fail(Status s, std::string why)
    {
        const std::lock_guard lock(mutex);
        status = s;
        failure = std::move(why);
        // Set on failure too, so that waitForDecoder() returns instead of sitting out its limit.
        finished = true;
        changed.notify_all();
    }

    // Waits for room in the queue; false when the stream is being closed.
    bool push(VideoFrame frame)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return cancel || queue.size() < kQueuedFrames; });
        if (cancel) {
            return false;
        }
        queue.push_back(std::move(frame));
        changed.notify_all();
        return true;
    }

    void run(const std::filesystem::path& path)
    {
        std::shared_ptr<const VideoLibrary> library;
        try {
            // The libraries are loaded on the worker, and an Error becomes a status here, because
            // an exception leaving a thread function ends the process.
            library = VideoLibrary::shared();
        } catch (const Error& e) {
            fail(Status::Failed, e.what());
            return;
        }
        decode(*library, path);
    }

    void decode(const VideoLibrary& av, const std::filesystem::path& path)
    {
        int rc = 0;
        Format format = openFile(av, path, rc);
        if (!format) {
            fail(rc == AVERROR(ENOENT) ? Status::NotFound : Status::Failed, errorText(av, rc));
            return;
        }
        int index = -1;
        Codec codec = openDecoder(av, *format, AVMEDIA_TYPE_VIDEO, index);
        // Checked before any picture buffer is sized from these numbers.
        if (!codec || codec->width <= 0 || codec->height <= 0 || codec->width > kMaxSide ||
            codec->height > kMaxSide) {
            fail(Status::Failed, "no decodable video stream");
            return;
        }
        const AVStream& stream = *format->streams[index];
        const AVRational rate = av.guessFrameRate(format.get(), format->streams[index], nullptr);
        // Runs before the first picture is queued, so the sound is ready when playback starts; the
        // stream stays in Opening meanwhile.
        std::shared_ptr<const Sound> track = decodeAudio(av, path, [this] {
            const std::lock_guard lock(mutex);
            return cancel;
        });
        {
            const std::lock_guard lock(mutex);
            if (rate.num > 0 && rate.den > 0) {
                // The inverse of the frame rate: 25/1 gives 0.04 seconds. An unknown rate keeps
                // the default of 1/30.
                frameDuration = av_q2d(av_inv_q(rate));
            }
            audio = std::move(track);
        }
        Scaler sws(nullptr, {&av});
        std::int64_t firstPts = AV_NOPTS_VALUE;
        std::size_t frames = 0;
        decodeStream(av, *format, *codec, index, [&](AVFrame& frame) {
            if (frame.width != codec->width || frame.height != codec->height) {
                return true; // a size change mid-stream is not shown
            }
            // The call reuses the old context or frees it and returns another, so ownership is
            // released first; otherwise reset() would free it a second time.
            sws.reset(av.swsGetCachedContext(
                sws.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                frame.width, frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!sws) {
                return false;
            }
            VideoFrame out;
            out.width = frame.width;
            out.height = frame.height;
            out.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
            std::uint8_t* planes[1] = {out.pixels.data()};
            const int strides[1] = {frame.width * 4};
            av.swsScale(sws.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
            std::int64_t pts = frame.best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) {
                pts = firstPts == AV_NOPTS_VALUE ? 0 : firstPts;
            }
            if (firstPts == AV_NOPTS_VALUE) {
                firstPts = pts;
            }
            // With a time base of 1/90000, a first timestamp of 9000 and a current one of 12600,
            // the time is 3600/90000 = 0.04 seconds. Timestamps before the first are held at 0.
            out.time = frames == 0
                           ? 0
                           : std::max(0.0, static_cast<double>(pts - firstPts) * av_q2d(stream.time_base));
            ++frames;
            {
                // The lock ends with this block because push() takes the same mutex, which is not
                // recursive.
                const std::lock_guard lock(mutex);
                status = Status::Playing;
            }
            return push(std::move(out));
        });
        if (frames == 0) {
            fail(Status::Failed, "no video frames");
            return;
        }
        const std::lock_guard lock(mutex);
        // Only decoding is over; the queue may still hold frames to show.
        finished = true;
        changed.notify_all();
    }
};

VideoStream::VideoStream(std::filesystem::path path)
    : path_(std::move(path)), shared_(std::make_shared<Shared>())
{
    // The raw pointer is enough because the destructor joins the thread before shared_ is
    // released.
    shared_->worker = std::thread([shared = shared_.get(), p = path_] { shared->run(p); });
}

VideoStream::~VideoStream()
{
    {
        // Set under the mutex, so the worker cannot check its wait condition, miss the change and
        // then sleep through the notification.
        const std::lock_guard lock(shared_->mutex);
        shared_->cancel = true;
    }
    shared_->changed.notify_all();
    shared_->worker.join();
}

VideoStream::Status VideoStream::status() const
{
    const std::lock_guard lock(shared_->mutex);
    // Ended needs the last frame to have had its full time: one at 4.96 lasting 0.04 ends the
    // stream when the clock reaches 5.00. The small margin absorbs rounding.
    if (shared_->status == Status::Playing && shared_->finished && shared_->queue.empty() && started_ &&
        time_ + 1e-6 >= lastFrameEnd_) {
        return Status::Ended;
    }
    // Until the caller has taken a frame, a decoder that is already playing is reported as
    // Opening.
    return shared_->status == Status::Playing && !started_ ? Status::Opening : shared_->status;
}

std::string VideoStream::failure() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

std::shared_ptr<const Sound> VideoStream::audio() const
{
    const std::lock_guard lock(shared_->mutex);
    return started_ ? shared_->audio : nullptr;
}

const VideoFrame* VideoStream::advanceTime(double seconds)
{
    const std::lock_guard lock(shared_->mutex);
    // The seconds passed along with the first frame are not counted, so slow opening never skips
    // the start.
    if (started_) {
        time_ += std::max(0.0, seconds);
    }
    bool fresh = false;
    // Takes every due frame and keeps the last. With frames at 0.04, 0.08 and 0.12 and the clock
    // at 0.09, the one at 0.08 is shown, 0.04 is dropped and 0.12 waits.
    while (!shared_->queue.empty() && (!started_ || shared_->queue.front().time <= time_ + 1e-6)) {
        if (!current_) {
            current_ = std::make_unique<VideoFrame>();
        }
        *current_ = std::move(shared_->queue.front());
        shared_->queue.pop_front();
        lastFrameEnd_ = current_->time + shared_->frameDuration;
        started_ = true;
        fresh = true;
    }
    if (fresh) {
        shared_->changed.notify_all();
    }
    return fresh ? current_.get() : nullptr;
}

bool VideoStream::waitForDecoder(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(shared_->mutex);
    // Returns false when the limit passes first.
    return shared_->changed.wait_for(
        lock, limit, [&] { return shared_->finished || shared_->queue.size() >= kQueuedFrames; });
}

} // namespace vesk::engine
