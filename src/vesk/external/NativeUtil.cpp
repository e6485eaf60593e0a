/*
 * Connects callers to the native contexts: calls go straight down, and answers come back as code
 * and level strings through the routes set on the StatusDrain. Loads are matched to their reports
 * by id in requests_, while waiting_ holds those refused as busy. The WebSocket and the unpacker
 * each report to a single stored callback, and jobRoutes_ remembers the per-job routes so that
 * they can be removed. Every route captures this, so the drain must outlive the bridge and the
 * destructor empties the routes first.
 */
#include "vesk/external/NativeUtil.hpp"

#include "vesk/errors/MultipleInstanciationError.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "engine/app/ArgumentError.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace vesk::external {
namespace {

// Accepts only text that is a number from start to end: "12" and "-1" parse, while "", "12a", "+5"
// and out-of-range values give nullopt.
std::optional<int> parseInt(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool isImageType(int type)
{
    return type == io::NativeConstants::FILE_TYPE_RQZ || type == io::NativeConstants::FILE_TYPE_JPEG;
}

bool isHttpType(int type)
{
    return type == io::NativeConstants::FILE_TYPE_HTTP_RAW || type == io::NativeConstants::FILE_TYPE_HTTP_Z;
}

} // namespace

NativeUtil* NativeUtil::instance_ = nullptr;

NativeUtil::NativeUtil(native::INativeUtilExtension& extension, StatusDrain& drain, LogSink log)
    : drain_(drain), log_(std::move(log))
{
    // Checked before any context is opened, so a refused second bridge leaves the first one
    // untouched. instance_ is set last: if opening a context throws, another attempt is still
    // possible.
    if (instance_ != nullptr) {
        throw errors::MultipleInstanciationError();
    }
    syncFunc_ = extension.openSyncFunc();
    asyncLoader_ = extension.openAsyncLoader();
    ws_ = extension.openWs();
    resunpack_ = extension.openResunpack();
    instance_ = this;
}

NativeUtil::~NativeUtil()
{
    // Routes go before the contexts, so no report can reach a half-destroyed bridge. Loads still
    // running or waiting are dropped without an event.
    drain_.setRoute(native::IAsyncLoaderContext::kContextName, {});
    drain_.setRoute(native::ws::CONTEXT_NAME, {});
    resunpackDestroy();
    resunpack_.reset();
    asyncLoader_.reset();
    ws_.reset();
    instance_ = nullptr;
}

NativeUtil& NativeUtil::getInstance()
{
    if (instance_ != nullptr) {
        return *instance_;
    }
    // Declared before the bridge and therefore destroyed after it, since statics are destroyed in
    // reverse order.
    static native::NativeUtilExtension extension(StatusDrain::process().queue());
    static NativeUtil bridge(extension, StatusDrain::process());
    return bridge;
}

int NativeUtil::asyncLoaderInit(unsigned workerNum)
{
    const int result = asyncLoader_->asyncLoaderInit(workerNum);
    // Only a fresh start empties the tables and sets the route. When the loader was already
    // started, the running and waiting loads stay as they are.
    if (result == 0) {
        requests_.clear();
        waiting_.clear();
        drain_.setRoute(
            native::IAsyncLoaderContext::kContextName,
            [this](const std::string& code, const std::string& level) { onLoaderReport(code, level); });
    }
    return result;
}

void NativeUtil::loadAsync(const std::shared_ptr<AsyncLoader>& loader, const std::string& path, int type,
                           const native::LoadOptions& options)
{
    // The check relies on FILE_TYPE_RAW being the lowest type and FILE_TYPE_HTTP_Z the highest. It
    // throws before anything is started or queued.
    if (type < io::NativeConstants::FILE_TYPE_RAW || type > io::NativeConstants::FILE_TYPE_HTTP_Z) {
        throw engine::ArgumentError("Invalid AsyncLoad type: " + std::to_string(type));
    }
    const int id = asyncLoader_->asyncLoaderLoad(path, type, options);
    Request request{id, path, type, options, loader};
    // A non-negative answer is the id that the completion report will carry. The stored request
    // shares ownership of the loader, which keeps it alive until its event. Any refusal other than
    // busy is final and dispatched at once, inside the caller's load call.
    if (id >= 0) {
        requests_.emplace(id, std::move(request));
    } else if (id == native::IAsyncLoaderContext::kBusy) {
        waiting_.push_back(std::move(request));
    } else {
        dispatchIoError(request, id);
    }
}

// The code is the load's id and the level its errno, so "7" with "0" means that load 7 succeeded.
void NativeUtil::onLoaderReport(const std::string& code, const std::string& level)
{
    const auto id = parseInt(code);
    const auto errorNumber = parseInt(level);
    const auto found = id ? requests_.find(*id) : requests_.end();
    if (found == requests_.end() || !errorNumber) {
        log_("NativeUtil: completion of an unknown load ignored: " + code + " " + level);
        return;
    }
    native::LoadContent content;
    (void)asyncLoader_->asyncLoaderGetContent(*id, content);
    // The request is taken out of the table before anything else runs. The loader may hand out the
    // same id again, and emplace would not replace an old entry; a listener may also start loads
    // that change the table. The local copy keeps the loader alive through the dispatch.
    const Request request = std::move(found->second);
    requests_.erase(found);
    // Served before the dispatch, so that the oldest waiting load gets its try ahead of any load
    // the listener starts.
    serveWaiting();
    request.loader->dispatchEventWith(AsyncLoaderEvent::COMPLETE,
                                      completionData(request, *errorNumber, std::move(content)));
}

void NativeUtil::serveWaiting()
{
    if (waiting_.empty()) {
        return;
    }
    Request request = std::move(waiting_.front());
    waiting_.pop_front();
    const int id = asyncLoader_->asyncLoaderLoad(request.path, request.type, request.options);
    if (id >= 0) {
        request.id = id;
        requests_.emplace(id, std::move(request));
    } else if (id == native::IAsyncLoaderContext::kBusy) {
        // Still busy: the request returns to the front, keeps its turn and is tried again at the
        // next completion.
        waiting_.push_front(std::move(request));
    } else {
        dispatchIoError(request, id);
    }
}

void NativeUtil::dispatchIoError(const Request& request, int id)
{
    AsyncLoaderEventData data;
    // No errno exists for a load that never started, so listeners get the loader's negative answer
    // here.
    data.errorNumber = id;
    data.path = request.path;
    data.type = request.type;
    request.loader->dispatchEventWith(AsyncLoaderEvent::IO_ERROR, std::move(data));
}

AsyncLoaderEventData NativeUtil::completionData(const Request& request, int errorNumber,
                                                native::LoadContent&& content)
{
    AsyncLoaderEventData data;
    data.errorNumber = errorNumber;
    data.path = request.path;
    data.type = request.type;
    // A failed load carries the error details and no bytes, so data stays absent. A successful one
    // carries its bytes, plus scale and size for images or status and etag for HTTP types.
    if (errorNumber != 0) {
        data.cerrtype = content.cerrtype;
        data.cerrno = content.cerrno;
        data.errln = content.errln;
        return data;
    }
    data.data = std::move(content.data);
    if (isImageType(request.type)) {
        data.scale = content.scale;
        data.width = content.width;
        data.height = content.height;
    } else if (isHttpType(request.type)) {
        data.httpStatus = content.httpStatus;
        data.etag = std::move(content.etag);
    }
    return data;
}

void NativeUtil::setDocumentPath(const std::string& path)
{
    syncFunc_->setDocumentPath(path);
}

int NativeUtil::lz4uncompressSync(native::Bytes& data, std::size_t position, std::uint32_t max)
{
    return syncFunc_->lz4uncompressSync(data, position, max);
}

int NativeUtil::wsInit(std::span<const std::uint8_t> uiid, const std::string& host, unsigned port,
                       const std::string& path, std::span<const std::uint8_t> pkey, WsCallback callback)
{
    // Tested first, so a repeated call gets WS_ALREADY_INITIALIZED even with a bad uiid. The
    // callback is never cleared while the bridge lives, so one successful wsInit lasts for its
    // lifetime.
    if (wsCallback_) {
        return WS_ALREADY_INITIALIZED;
    }
    if (uiid.size() != native::ws::UIID_SIZE) {
        throw engine::ArgumentError("Invalid UIID");
    }
    // A larger port would be cut by the 16-bit cast below: 65536 would turn into 0.
    if (!ws_ || port > 0xFFFF) {
        return -1;
    }
    native::ws::Uiid bytes{};
    std::copy(uiid.begin(), uiid.end(), bytes.begin());
    const native::ws::WsTarget target{host, static_cast<std::uint16_t>(port), path};
    const int result = ws_->wsInit(bytes, target, pkey);
    // After a failure nothing is stored, so wsInit can be called again.
    if (result == 0) {
        wsCallback_ = std::move(callback);
        drain_.setRoute(native::ws::CONTEXT_NAME, [this](const std::string& code, const std::string& level) {
            onWsReport(code, level);
        });
    }
    return result;
}

int NativeUtil::wsSend(const WsEvent& event)
{
    if (!ws_) {
        return -1;
    }
    return ws_->wsSend(event.seq(), event.no(), event.data());
}

int NativeUtil::wsReconnect()
{
    return ws_ ? ws_->wsReconnect() : -1;
}

void NativeUtil::onWsReport(const std::string& code, const std::string& level)
{
    if (code != "RECEIVE") {
        wsCallback_(code, level, nullptr);
        return;
    }
    auto event = WsEvent::inst();
    const auto number = parseInt(level);
    // The reported number selects what wsRecv fetches into the event's frame, and the result
    // replaces the level. With a level that is not a number nothing is fetched, and the callback
    // gets "-1" with the event.
    const int result = number ? ws_->wsRecv(*number, event->frame()) : -1;
    wsCallback_(code, std::to_string(result), std::move(event));
}

int NativeUtil::resunpackInit(ResunpackCallback callback)
{
    resunpackCallback_ = std::move(callback);
    // Covers reports sent under the unpacker's general name; each job gets a route of its own in
    // resunpackStart.
    drain_.setRoute(
        native::IResunpackContext::kContextName,
        [this](const std::string& code, const std::string& level) { onResunpackReport(code, level); });
    return 0;
}

// Ends the reporting only: running jobs are not stopped here, which takes resunpackEnd with their
// handle.
void NativeUtil::resunpackDestroy()
{
    resunpackCallback_ = nullptr;
    drain_.setRoute(native::IResunpackContext::kContextName, {});
    for (const auto& route : jobRoutes_) {
        drain_.setRoute(route, {});
    }
    jobRoutes_.clear();
}

int NativeUtil::resunpackStart(native::Bytes& handle, const std::string& url, const std::string& baseDir)
{
    if (!resunpack_) {
        return -1;
    }
    const int result = resunpack_->resunpackStart(handle, url, baseDir);
    // The route's name comes from the job that the native call wrote into the handle, so it can be
    // set only after the start. It is set whatever the result, so that a failed start's report
    // arrives too.
    if (const auto job = native::IResunpackContext::jobOf(handle)) {
        const auto route = native::IResunpackContext::jobContextName(*job);
        jobRoutes_.insert(route);
        drain_.setRoute(route, [this](const std::string& code, const std::string& level) {
            onResunpackReport(code, level);
        });
    }
    return result;
}

int NativeUtil::resunpackEnd(const native::Bytes& handle)
{
    if (!resunpack_) {
        return -1;
    }
    // The route is removed before the native call, so reports sent while the job is being stopped
    // no longer reach the callback.
    if (const auto job = native::IResunpackContext::jobOf(handle)) {
        const auto route = native::IResunpackContext::jobContextName(*job);
        jobRoutes_.erase(route);
        drain_.setRoute(route, {});
    }
    return resunpack_->resunpackEnd(handle);
}

int NativeUtil::resunpackRmdirs(const std::string& path)
{
    return resunpack_ ? resunpack_->resunpackRmdirs(path) : -1;
}

void NativeUtil::onResunpackReport(const std::string& code, const std::string& level)
{
    // Happens when a job was started without resunpackInit, as resunpackStart sets its route
    // regardless.
    if (!resunpackCallback_) {
        log_("NativeUtil: unpacker report without a callback dropped: " + code + " " + level);
        return;
    }
    // A copy: the callback may install another or drop itself.
    const ResunpackCallback callback = resunpackCallback_;
    callback(code, level);
}

std::uint32_t NativeUtil::xxhash32Sync(std::span<const std::uint8_t> data, std::size_t position)
{
    return syncFunc_->xxhash32Sync(data, position);
}

} // namespace vesk::external
