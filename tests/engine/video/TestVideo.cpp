/*
 * Writes small media files through FFmpeg for the video and sound tests. A file is made in a fixed
 * order: output context, tracks, file, header, frames, flush, trailer, then release. Both writers
 * share the same steps: addTrack opens an encoder and its stream, drain moves encoded packets into
 * the file, and writeToneUpTo supplies audio. For video, each picture is followed by its share of
 * the sound, which keeps the two tracks close together in the file.
 */
#include "engine/video/TestVideo.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vesk::engine::test {
namespace {

// FFmpeg reports errors as negative return codes; they become exceptions here, so a test stops at
// the step that failed, with its name and code in the message.
void check(int rc, const char* what)
{
    if (rc < 0) {
        throw std::runtime_error(std::string("test video: ") + what + " failed: " + std::to_string(rc));
    }
}

struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

// Feeds one frame to the encoder and writes whatever packets are ready, which may be none or
// several. A null frame tells the encoder that no more input comes, so the loop then empties it.
// No frame may be sent after that.
void drain(AVFormatContext* out, Track& t, AVFrame* frame)
{
    check(avcodec_send_frame(t.codec, frame), "send frame");
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(t.codec, packet) == 0) {
        if (packet->duration == 0 && t.codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            packet->duration = 1; // else the muxer's edit list drops the last frame
        }
        // The encoder stamps packets in its own time base, while writing the header may have given
        // the stream another one, so the times are converted before writing.
        av_packet_rescale_ts(packet, t.codec->time_base, t.stream->time_base);
        packet->stream_index = t.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the loop can
        // reuse it.
        check(av_interleaved_write_frame(out, packet), "write packet");
    }
    av_packet_free(&packet);
}

// The setup callback must fill in the codec settings before the encoder is opened, since they are
// fixed from then on.
Track addTrack(AVFormatContext* out, AVCodecID id, void (*setup)(AVCodecContext*, const TestVideoOptions&),
               const TestVideoOptions& options)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) {
        throw std::runtime_error("test video: no encoder");
    }
    Track t;
    t.stream = avformat_new_stream(out, nullptr);
    t.codec = avcodec_alloc_context3(codec);
    setup(t.codec, options);
    // Formats such as MP4 keep the codec's setup data in the file header instead of in the stream.
    // The flag works only when set before opening.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) {
        t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(t.codec, codec, nullptr), "open encoder");
    // Copied after opening, because the encoder fills in its setup data while it opens.
    check(avcodec_parameters_from_context(t.stream->codecpar, t.codec), "parameters");
    t.stream->time_base = t.codec->time_base;
    return t;
}

void setupAudio(AVCodecContext* c, const TestVideoOptions&)
{
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = 44100;
    c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    c->bit_rate = 64000;
    c->time_base = AVRational{1, 44100};
}

// Encodes a 440 Hz tone until `until` samples are written in all.
void writeToneUpTo(AVFormatContext* out, Track& audio, AVFrame* sound, std::int64_t& written,
                   std::int64_t until)
{
    // Whole frames are written, so the count can pass the target, and the next call carries on
    // from there. With 1024-sample frames and a target of 4410, five frames leave it at 5120.
    while (written < until) {
        // Drops the previous buffer and takes a new one each round, as the encoder may still hold
        // a reference to the old samples.
        av_frame_unref(sound);
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = 44100;
        sound->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        // A frame size of 0 means that the encoder accepts any length, so 1024 is used then.
        sound->nb_samples = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
        check(av_frame_get_buffer(sound, 0), "sound buffer");
        for (int s = 0; s < sound->nb_samples; ++s) {
            // Counting from the start of the track, not of the frame, keeps the sine free of jumps
            // where frames meet.
            const float v = 0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 *
                                                               static_cast<double>(written + s) / 44100));
            reinterpret_cast<float*>(sound->data[0])[s] = v;
            reinterpret_cast<float*>(sound->data[1])[s] = v;
        }
        sound->pts = written;
        written += sound->nb_samples;
        drain(out, audio, sound);
    }
}

} // namespace

// Video luma runs from 16 to 235 and is stretched to 0 to 255 on display. The 16 cancels out, so
// frame 5 gives 100 * 255 / 219, rounded to 116.
int testVideoGrey(int frame)
{
    return static_cast<int>(std::lround(20.0 * frame * 255.0 / 219.0));
}

void writeTestVideo(const std::filesystem::path& path, const TestVideoOptions& options)
{
    AVFormatContext* out = nullptr;
    check(avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()), "output");
    Track video = addTrack(
        out, AV_CODEC_ID_MPEG4,
        [](AVCodecContext* c, const TestVideoOptions& o) {
            c->width = o.width;
            c->height = o.height;
            c->time_base = AVRational{1, o.fps};
            c->framerate = AVRational{o.fps, 1};
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            // Makes each picture a key frame that decodes without its neighbours.
            c->gop_size = 1;
            c->bit_rate = 800000;
        },
        options);
    Track audio;
    if (options.audio) {
        audio = addTrack(out, AV_CODEC_ID_AAC, setupAudio, options);
    }
    check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), "open file");
    // The header describes the streams, so the tracks must all be added before it is written.
    check(avformat_write_header(out, nullptr), "header");

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = options.width;
    picture->height = options.height;
    check(av_frame_get_buffer(picture, 0), "picture buffer");
    AVFrame* sound = av_frame_alloc();
    std::int64_t samplesWritten = 0;
    const std::int64_t totalSamples = static_cast<std::int64_t>(options.frames) * 44100 / options.fps;
    for (int i = 0; i < options.frames; ++i) {
        // The encoder may still refer to the last picture; this copies the buffer in that case, so
        // that frame is not painted over.
        check(av_frame_make_writable(picture), "writable");
        for (int plane = 0; plane < 3; ++plane) {
            // In 4:2:0 the two colour planes have half the rows, and 128 in both means no colour,
            // which leaves a pure grey.
            const int rows = plane == 0 ? options.height : options.height / 2;
            const int value = plane == 0 ? 16 + 20 * i : 128;
            for (int y = 0; y < rows; ++y) {
                // Fills the full line size, padding included, so the width of each plane need not
                // be worked out.
                std::fill_n(picture->data[plane] + y * picture->linesize[plane], picture->linesize[plane],
                            value);
            }
        }
        picture->pts = i;
        drain(out, video, picture);
        if (options.audio) {
            // The target is computed from the total, so rounding does not add up. Ten frames at 10
            // fps make 44100 samples: 4410 after the first picture, 44100 after the last.
            writeToneUpTo(out, audio, sound, samplesWritten, totalSamples * (i + 1) / options.frames);
        }
    }
    // Pictures and sound still inside the encoders must be flushed out before the trailer closes
    // the file.
    drain(out, video, nullptr);
    if (options.audio) {
        drain(out, audio, nullptr);
    }
    check(av_write_trailer(out), "trailer");
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video.codec);
    // Without audio this pointer is still null, which the call accepts.
    avcodec_free_context(&audio.codec);
    avio_closep(&out->pb);
    avformat_free_context(out);
}

} // namespace vesk::engine::test

namespace vesk::engine::test {

// Reuses the audio half of the video writer: any container name other than "mp3" selects Vorbis.
// The length is rounded up to whole encoder frames, so one second in 1152-sample frames becomes 39
// frames, or 44928 samples.
void writeTestAudio(const std::filesystem::path& path, const char* container, int ms)
{
    AVFormatContext* out = nullptr;
    check(avformat_alloc_output_context2(&out, nullptr, container, path.c_str()), "output");
    const AVCodecID codec = std::string(container) == "mp3" ? AV_CODEC_ID_MP3 : AV_CODEC_ID_VORBIS;
    Track audio = addTrack(out, codec, setupAudio, TestVideoOptions{});
    check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), "open file");
    check(avformat_write_header(out, nullptr), "header");
    AVFrame* sound = av_frame_alloc();
    std::int64_t written = 0;
    writeToneUpTo(out, audio, sound, written, static_cast<std::int64_t>(ms) * 44100 / 1000);
    drain(out, audio, nullptr);
    check(av_write_trailer(out), "trailer");
    av_frame_free(&sound);
    avcodec_free_context(&audio.codec);
    avio_closep(&out->pb);
    avformat_free_context(out);
}

} // namespace vesk::engine::test
