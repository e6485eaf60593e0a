#include "engine/video/VideoStream.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vesk::engine {
namespace {

constexpr std::size_t kQueuedFrames = 4;
constexpr int kMaxSide = 8192;
constexpr std::size_t kMaxAudioFrames = static_cast<std::size_t>(Sound::kSampleRate) * 60 * 10;

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

std::string errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

Format openFile(const std::filesystem::path& path, int& rc)
{
    AVFormatContext* raw = nullptr;
    rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        return nullptr;
    }
    Format format(raw);
    rc = avformat_find_stream_info(format.get(), nullptr);
    return rc < 0 ? nullptr : std::move(format);
}

Codec openDecoder(AVFormatContext& format, AVMediaType type, int& index)
{
    const AVCodec* codec = nullptr;
    index = av_find_best_stream(&format, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        return nullptr;
    }
    Codec context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), format.streams[index]->codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return context;
}

// Runs packets of one stream through its decoder and hands each frame on; false stops early.
template <typename OnFrame>
void decodeStream(AVFormatContext& format, AVCodecContext& codec, int index, OnFrame&& onFrame)
{
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    const auto drain = [&] {
        while (avcodec_receive_frame(&codec, frame.get()) == 0) {
            const bool more = onFrame(*frame);
            av_frame_unref(frame.get());
            if (!more) {
                return false;
            }
        }
        return true;
    };
    while (av_read_frame(&format, packet.get()) >= 0) {
        const bool mine = packet->stream_index == index;
        if (mine && avcodec_send_packet(&codec, packet.get()) < 0) {
            av_packet_unref(packet.get());
            continue; // a damaged packet: skip it
        }
        av_packet_unref(packet.get());
        if (mine && !drain()) {
            return;
        }
    }
    avcodec_send_packet(&codec, nullptr);
    drain();
}

// Stops early, with what it has, once `cancelled` says so.
template <typename Cancelled>
std::shared_ptr<const Sound> decodeAudio(const std::filesystem::path& path, const Cancelled& cancelled)
{
    int rc = 0;
    Format format = openFile(path, rc);
    int index = -1;
    Codec codec = format ? openDecoder(*format, AVMEDIA_TYPE_AUDIO, index) : nullptr;
    if (!codec) {
        return nullptr;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, Sound::kSampleRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0) {
        return nullptr;
    }
    std::unique_ptr<SwrContext, SwrFreer> swr(raw);
    if (swr_init(swr.get()) < 0) {
        return nullptr;
    }
    std::vector<std::int16_t> samples;
    decodeStream(*format, *codec, index, [&](AVFrame& frame) {
        const int room = swr_get_out_samples(swr.get(), frame.nb_samples);
        if (room <= 0) {
            return true;
        }
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(room) * Sound::kChannels);
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        const int got = swr_convert(swr.get(), &out, room,
                                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
        samples.resize(at + static_cast<std::size_t>(std::max(0, got)) * Sound::kChannels);
        return samples.size() / Sound::kChannels < kMaxAudioFrames && !cancelled();
    });
    if (samples.empty()) {
        return nullptr;
    }
    return std::make_shared<const Sound>(path.stem().string(), std::move(samples));
}

} // namespace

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
        int rc = 0;
        Format format = openFile(path, rc);
        if (!format) {
            fail(rc == AVERROR(ENOENT) ? Status::NotFound : Status::Failed, errorText(rc));
            return;
        }
        int index = -1;
        Codec codec = openDecoder(*format, AVMEDIA_TYPE_VIDEO, index);
        if (!codec || codec->width <= 0 || codec->height <= 0 || codec->width > kMaxSide ||
            codec->height > kMaxSide) {
            fail(Status::Failed, "no decodable video stream");
            return;
        }
        const AVStream& stream = *format->streams[index];
        const AVRational rate = av_guess_frame_rate(format.get(), format->streams[index], nullptr);
        std::shared_ptr<const Sound> track = decodeAudio(path, [this] {
            const std::lock_guard lock(mutex);
            return cancel;
        });
        {
            const std::lock_guard lock(mutex);
            if (rate.num > 0 && rate.den > 0) {
                frameDuration = av_q2d(av_inv_q(rate));
            }
            audio = std::move(track);
        }
        std::unique_ptr<SwsContext, SwsFreer> sws;
        std::int64_t firstPts = AV_NOPTS_VALUE;
        std::size_t frames = 0;
        decodeStream(*format, *codec, index, [&](AVFrame& frame) {
            if (frame.width != codec->width || frame.height != codec->height) {
                return true; // a size change mid-stream is not shown
            }
            sws.reset(sws_getCachedContext(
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
            sws_scale(sws.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
            std::int64_t pts = frame.best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) {
                pts = firstPts == AV_NOPTS_VALUE ? 0 : firstPts;
            }
            if (firstPts == AV_NOPTS_VALUE) {
                firstPts = pts;
            }
            out.time = frames == 0
                           ? 0
                           : std::max(0.0, static_cast<double>(pts - firstPts) * av_q2d(stream.time_base));
            ++frames;
            {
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
        finished = true;
        changed.notify_all();
    }
};

VideoStream::VideoStream(std::filesystem::path path)
    : path_(std::move(path)), shared_(std::make_shared<Shared>())
{
    shared_->worker = std::thread([shared = shared_.get(), p = path_] { shared->run(p); });
}

VideoStream::~VideoStream()
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->cancel = true;
    }
    shared_->changed.notify_all();
    shared_->worker.join();
}

VideoStream::Status VideoStream::status() const
{
    const std::lock_guard lock(shared_->mutex);
    if (shared_->status == Status::Playing && shared_->finished && shared_->queue.empty() && started_ &&
        time_ + 1e-6 >= lastFrameEnd_) {
        return Status::Ended;
    }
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
    if (started_) {
        time_ += std::max(0.0, seconds);
    }
    bool fresh = false;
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
    return shared_->changed.wait_for(
        lock, limit, [&] { return shared_->finished || shared_->queue.size() >= kQueuedFrames; });
}

} // namespace vesk::engine
