#include "vesk/external/NativeUtil.hpp"

#include "vesk/errors/MultipleInstanciationError.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "engine/app/ArgumentError.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <charconv>
#include <optional>

namespace vesk::external {
namespace {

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
    drain_.setRoute(native::IAsyncLoaderContext::kContextName, {});
    asyncLoader_.reset();
    instance_ = nullptr;
}

NativeUtil& NativeUtil::getInstance()
{
    if (instance_ != nullptr) {
        return *instance_;
    }
    static native::NativeUtilExtension extension(StatusDrain::process().queue());
    static NativeUtil bridge(extension, StatusDrain::process());
    return bridge;
}

int NativeUtil::asyncLoaderInit(unsigned workerNum)
{
    const int result = asyncLoader_->asyncLoaderInit(workerNum);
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
    if (type < io::NativeConstants::FILE_TYPE_RAW || type > io::NativeConstants::FILE_TYPE_HTTP_Z) {
        throw engine::ArgumentError("Invalid AsyncLoad type: " + std::to_string(type));
    }
    const int id = asyncLoader_->asyncLoaderLoad(path, type, options);
    Request request{id, path, type, options, loader};
    if (id >= 0) {
        requests_.emplace(id, std::move(request));
    } else if (id == native::IAsyncLoaderContext::kBusy) {
        waiting_.push_back(std::move(request));
    } else {
        dispatchIoError(request, id);
    }
}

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
    const Request request = std::move(found->second);
    requests_.erase(found);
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
        waiting_.push_front(std::move(request));
    } else {
        dispatchIoError(request, id);
    }
}

void NativeUtil::dispatchIoError(const Request& request, int id)
{
    AsyncLoaderEventData data;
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

std::uint32_t NativeUtil::xxhash32Sync(std::span<const std::uint8_t> data, std::size_t position)
{
    return syncFunc_->xxhash32Sync(data, position);
}

} // namespace vesk::external
