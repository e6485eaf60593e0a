#pragma once
// The bridge to the native utility extension: opens its contexts ("syncFunc", "asyncLoader",
// "ws", "resunpack", in that order), starts loads and completes them from the loader's status
// reports. A load refused as busy waits in a first-in first-out queue here; each completion
// starts at most one waiting load before its own COMPLETE is dispatched.
// The WebSocket's reports go to the callback of the first successful wsInit, a RECEIVE with the
// fetched message in a pooled WsEvent. The unpacker's reports go to the one callback that
// resunpackInit installed: "RMDIRS_FINISHED", and each job's reports from its start until
// resunpackEnd(handle); a report of an ended or unknown job is dropped with a trace line.

#include "vesk/external/AsyncLoader.hpp"
#include "vesk/external/LogSink.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/external/WsEvent.hpp"

#include "native/nativeutil/INativeUtilExtension.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

namespace vesk::external {

class NativeUtil {
public:
    // Takes every "ws" report; for "RECEIVE" the level is the fetch result and the event, which the
    // callback then owns, holds the message; for every other report the event is null.
    using WsCallback =
        std::function<void(const std::string& code, const std::string& level, WsEvent::Ptr event)>;
    static constexpr int WS_ALREADY_INITIALIZED = 10000;
    // Takes the unpacker's reports (codes in native/nativeutil/resunpack/ResunpackCodes.hpp).
    using ResunpackCallback = std::function<void(const std::string& code, const std::string& level)>;

    // Makes the one bridge; a second while one exists fails with "multiple instanciation".
    NativeUtil(native::INativeUtilExtension& extension, StatusDrain& drain, LogSink log = stderrLogSink());
    NativeUtil(const NativeUtil&) = delete;
    NativeUtil& operator=(const NativeUtil&) = delete;
    ~NativeUtil();

    // The one bridge, made on first use over the real extension and the process's drain.
    [[nodiscard]] static NativeUtil& getInstance();

    // 0 started (the bridge then takes the loader's reports), 1 already started, else a failure.
    [[nodiscard]] int asyncLoaderInit(unsigned workerNum);
    // Starts one load; see AsyncLoader::load.
    void loadAsync(const std::shared_ptr<AsyncLoader>& loader, const std::string& path, int type,
                   const native::LoadOptions& options);

    void setDocumentPath(const std::string& path);
    // Decompresses the LZ4 block from position to the end in place; on 0 the buffer holds exactly
    // the plain bytes from index 0, on any other result it is empty. max 0 leaves the size out.
    [[nodiscard]] int lz4uncompressSync(native::Bytes& data, std::size_t position, std::uint32_t max = 0);
    // xxHash32 of the bytes from position to the end.
    [[nodiscard]] std::uint32_t xxhash32Sync(std::span<const std::uint8_t> data, std::size_t position);

    // WS_ALREADY_INITIALIZED while a callback is installed (nothing is called); ArgumentError
    // "Invalid UIID" unless uiid has 16 bytes; otherwise the native answer. Only on 0 is the
    // callback installed and are the context's reports routed to it.
    [[nodiscard]] int wsInit(std::span<const std::uint8_t> uiid, const std::string& host, unsigned port,
                             const std::string& path, std::span<const std::uint8_t> pkey,
                             WsCallback callback);
    // 0 queued, 3 failed for good, another positive value "later", negative failed. The record is
    // read during the call only.
    [[nodiscard]] int wsSend(const WsEvent& event);
    // 0 when the connection is kept or being made again.
    [[nodiscard]] int wsReconnect();

    // Installs the unpacker's callback in place of any before it; 0.
    int resunpackInit(ResunpackCallback callback);
    // Drops the callback: no report reaches it any more.
    void resunpackDestroy();
    // Starts downloading the pack at url and unpacking it into baseDir. handle must be a new,
    // empty buffer for each attempt: the native side writes the job into it. The job ends in one
    // terminal report ("RESUNPACK_FINISHED" or an error). 0 taken, else the INIT_ERROR level
    // (reported as well); -1 without an unpacker.
    int resunpackStart(native::Bytes& handle, const std::string& url, const std::string& baseDir);
    // Releases the job, stopping it when it still runs; nothing more of it reaches the callback.
    // Called after the terminal report and before acting on it.
    int resunpackEnd(const native::Bytes& handle);
    // Removes the tree at path without following links; ends with "RMDIRS_FINISHED", level "0"
    // or the errno.
    int resunpackRmdirs(const std::string& path);

    [[nodiscard]] std::size_t runningLoads() const { return requests_.size(); }
    [[nodiscard]] std::size_t waitingLoads() const { return waiting_.size(); }

private:
    struct Request {
        int id = 0;
        std::string path;
        int type = 0;
        native::LoadOptions options;
        std::shared_ptr<AsyncLoader> loader;
    };

    void onLoaderReport(const std::string& code, const std::string& level);
    void onWsReport(const std::string& code, const std::string& level);
    void onResunpackReport(const std::string& code, const std::string& level);
    void serveWaiting();
    static void dispatchIoError(const Request& request, int id);
    [[nodiscard]] static AsyncLoaderEventData completionData(const Request& request, int errorNumber,
                                                             native::LoadContent&& content);

    static NativeUtil* instance_;

    StatusDrain& drain_;
    LogSink log_;
    std::unique_ptr<native::ISyncFuncContext> syncFunc_;
    std::unique_ptr<native::IAsyncLoaderContext> asyncLoader_;
    std::unique_ptr<native::ws::IWsContext> ws_;
    WsCallback wsCallback_;
    std::unique_ptr<native::IResunpackContext> resunpack_;
    ResunpackCallback resunpackCallback_;
    std::set<std::string> jobRoutes_;
    std::unordered_map<int, Request> requests_;
    std::deque<Request> waiting_;
};

} // namespace vesk::external
