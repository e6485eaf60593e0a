/*
 * Encodes samples by feeding libavcodec one fixed-size frame at a time and appending the packets
 * it returns to a single byte buffer. The order matters: configure and open the codec, send and
 * drain each frame, then send a null frame and drain once more. The codec, frame and packet are
 * held by unique_ptr, so a throw from fail() at any step releases them.
 */
#include "content/writers/Mp3Writer.hpp"

#include "engine/app/Error.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace vesk::content {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw engine::Error("MP3 encoding failed: " + what);
}

// The libav free functions take the address of a pointer and null it, so the deleters pass the
// address of their own parameter.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Takes every packet that is ready; the loop ends when the encoder wants more input or, after the
// flush, has reached its end. One frame sent may yield no packet at all.
void drain(AVCodecContext* codec, AVPacket* packet, FileBytes& out)
{
    while (avcodec_receive_packet(codec, packet) == 0) {
        out.insert(out.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
}

} // namespace

FileBytes encodeMp3(const std::vector<std::int16_t>& samples, int sampleRate, int kbps)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name("libmp3lame");
    if (encoder == nullptr) {
        encoder = avcodec_find_encoder(AV_CODEC_ID_MP3);
    }
    if (encoder == nullptr) {
        fail("no MP3 encoder in libavcodec");
    }
    std::unique_ptr<AVCodecContext, CodecContextFree> codec(avcodec_alloc_context3(encoder));
    codec->sample_rate = sampleRate;
    codec->bit_rate = static_cast<std::int64_t>(kbps) * 1000;
    // The samples are planar, and with one channel the whole signal sits in data[0].
    codec->sample_fmt = AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0) {
        fail("the encoder does not take 16-bit mono at " + std::to_string(sampleRate) + " Hz");
    }
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // An encoder that accepts any frame length reports 0; 1152 is the sample count of an MPEG-1
    // layer III frame.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1152;
    FileBytes out;
    for (std::size_t at = 0; at < samples.size(); at += static_cast<std::size_t>(frameSize)) {
        // These fields are set anew each round because av_frame_unref clears them, and
        // av_frame_get_buffer needs them to size the buffer.
        frame->nb_samples = frameSize;
        frame->format = codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            fail("no frame buffer");
        }
        // The last frame is padded with silence: 3000 samples in frames of 1152 leave 696 for the
        // third, followed by 456 zeros.
        const std::size_t n = std::min<std::size_t>(frameSize, samples.size() - at);
        std::memset(frame->data[0], 0, static_cast<std::size_t>(frameSize) * sizeof(std::int16_t));
        std::memcpy(frame->data[0], samples.data() + at, n * sizeof(std::int16_t));
        frame->pts = static_cast<std::int64_t>(at);
        if (avcodec_send_frame(codec.get(), frame.get()) < 0) {
            fail("the encoder refused a frame");
        }
        av_frame_unref(frame.get());
        drain(codec.get(), packet.get(), out);
    }
    // A null frame starts the flush, which brings out audio the encoder still holds back; without
    // it the end of the sound could be lost.
    avcodec_send_frame(codec.get(), nullptr);
    drain(codec.get(), packet.get(), out);
    if (out.empty()) {
        fail("no frames");
    }
    return out;
}

} // namespace vesk::content
