/*
 * Loads the FFmpeg libraries at run time and fills a table of function pointers, so the program
 * has no link-time need for them. Files::installed() names the files, the constructor opens each
 * and resolves its functions, and shared() hands the table to users such as VideoStream. One
 * static state sits behind shared() and the test override.
 */
#include "engine/video/detail/VideoLibrary.hpp"

#include "engine/app/SharedLibrary.hpp"

namespace vesk::engine::detail {
namespace {

std::string soname(const char* library, int major)
{
    // "avutil" with major 7 gives "libavutil.so.7".
    return std::string("lib") + library + ".so." + std::to_string(major);
}

OpenedOnFirstUse<VideoLibrary>& opened()
{
    // Built on the first call; the language makes that safe when several video workers arrive
    // together.
    static OpenedOnFirstUse<VideoLibrary> state;
    return state;
}

} // namespace

VideoLibrary::Files VideoLibrary::Files::installed()
{
    // The majors come from the headers compiled against. VideoStream reads fields of FFmpeg
    // structs directly, and their layout is only stable within one major version.
    return {.avutil = soname("avutil", LIBAVUTIL_VERSION_MAJOR),
            .swresample = soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
            .swscale = soname("swscale", LIBSWSCALE_VERSION_MAJOR),
            .avcodec = soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
            .avformat = soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

VideoLibrary::VideoLibrary(const Files& files)
{
    // The SharedLibrary objects are local while the pointers stay in use, so their destructor must
    // not unload the files. The compiler cannot match a name string with its member, so check each
    // pair by eye.
    const SharedLibrary avutil(files.avutil);
    avutil.resolve("av_frame_alloc", frameAlloc);
    avutil.resolve("av_frame_free", frameFree);
    avutil.resolve("av_frame_unref", frameUnref);
    avutil.resolve("av_strerror", strerror);

    const SharedLibrary swresample(files.swresample);
    swresample.resolve("swr_alloc_set_opts2", swrAllocSetOpts2);
    swresample.resolve("swr_init", swrInit);
    swresample.resolve("swr_get_out_samples", swrGetOutSamples);
    swresample.resolve("swr_convert", swrConvert);
    swresample.resolve("swr_free", swrFree);

    const SharedLibrary swscale(files.swscale);
    swscale.resolve("sws_getCachedContext", swsGetCachedContext);
    swscale.resolve("sws_scale", swsScale);
    // Takes the context itself, unlike the other free functions here, so VideoStream has a
    // separate deleter for it.
    swscale.resolve("sws_freeContext", swsFreeContext);

    const SharedLibrary avcodec(files.avcodec);
    avcodec.resolve("avcodec_alloc_context3", codecAllocContext);
    avcodec.resolve("avcodec_parameters_to_context", codecParametersToContext);
    avcodec.resolve("avcodec_open2", codecOpen);
    avcodec.resolve("avcodec_free_context", codecFreeContext);
    avcodec.resolve("avcodec_send_packet", codecSendPacket);
    avcodec.resolve("avcodec_receive_frame", codecReceiveFrame);
    avcodec.resolve("av_packet_alloc", packetAlloc);
    avcodec.resolve("av_packet_free", packetFree);
    avcodec.resolve("av_packet_unref", packetUnref);

    const SharedLibrary avformat(files.avformat);
    avformat.resolve("avformat_open_input", formatOpenInput);
    avformat.resolve("avformat_find_stream_info", formatFindStreamInfo);
    avformat.resolve("avformat_close_input", formatCloseInput);
    avformat.resolve("av_find_best_stream", findBestStream);
    avformat.resolve("av_read_frame", readFrame);
    avformat.resolve("av_guess_frame_rate", guessFrameRate);
}

std::shared_ptr<const VideoLibrary> VideoLibrary::shared()
{
    return opened().get();
}

void VideoLibrary::useFilesForTests(std::optional<Files> files)
{
    // Reaches the same state shared() reads, so it also applies to code that calls shared()
    // itself.
    opened().useFiles(std::move(files));
}

} // namespace vesk::engine::detail
