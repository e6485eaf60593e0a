#pragma once
// The FFmpeg functions the video decoder calls, opened on first use: a process that plays no video
// never maps FFmpeg and the hundred-odd codec, network and graphics libraries it needs.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <optional>
#include <string>

namespace vesk::engine::detail {

struct VideoLibrary {
    // The file of each library, in the order they are opened.
    struct Files {
        std::string avutil, swresample, swscale, avcodec, avformat;
        // The versions the decoder was built against.
        static Files installed();
    };

    // Opens the files and looks up every function; throws Error naming the file and what is missing.
    explicit VideoLibrary(const Files& files);

    // The process's library, opened on the first call and kept; throws as the constructor does
    // (and tries again on the next call).
    [[nodiscard]] static std::shared_ptr<const VideoLibrary> shared();
    // Makes shared() open `files` from its next call, or the installed ones again with none. For tests.
    static void useFilesForTests(std::optional<Files> files);

    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_frame_unref) frameUnref = nullptr;
    decltype(&av_strerror) strerror = nullptr;

    decltype(&swr_alloc_set_opts2) swrAllocSetOpts2 = nullptr;
    decltype(&swr_init) swrInit = nullptr;
    decltype(&swr_get_out_samples) swrGetOutSamples = nullptr;
    decltype(&swr_convert) swrConvert = nullptr;
    decltype(&swr_free) swrFree = nullptr;

    decltype(&sws_getCachedContext) swsGetCachedContext = nullptr;
    decltype(&sws_scale) swsScale = nullptr;
    decltype(&sws_freeContext) swsFreeContext = nullptr;

    decltype(&avcodec_alloc_context3) codecAllocContext = nullptr;
    decltype(&avcodec_parameters_to_context) codecParametersToContext = nullptr;
    decltype(&avcodec_open2) codecOpen = nullptr;
    decltype(&avcodec_free_context) codecFreeContext = nullptr;
    decltype(&avcodec_send_packet) codecSendPacket = nullptr;
    decltype(&avcodec_receive_frame) codecReceiveFrame = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_packet_unref) packetUnref = nullptr;

    decltype(&avformat_open_input) formatOpenInput = nullptr;
    decltype(&avformat_find_stream_info) formatFindStreamInfo = nullptr;
    decltype(&avformat_close_input) formatCloseInput = nullptr;
    decltype(&av_find_best_stream) findBestStream = nullptr;
    decltype(&av_read_frame) readFrame = nullptr;
    decltype(&av_guess_frame_rate) guessFrameRate = nullptr;
};

} // namespace vesk::engine::detail
