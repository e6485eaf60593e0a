/*
 * Works through a queue of pack addresses, one native download at a time, driven by the status
 * codes the native side reports. Confirming the Wi-Fi alert starts the first pack; progress codes
 * move the bar, and any other code ends the running download and leads to the next pack, a retry
 * of the same one or the exit alert. Callbacks that touch the view go through the guard, so a late
 * one does nothing after disposal. The native registration lasts from construction until the last
 * pack, disposal or destruction, whichever comes first.
 */
#include "vesk/boot/ResourceUnpacker.hpp"

#include "vesk/data/detail/Text.hpp"
#include "vesk/errors/IErrorAlerts.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/ui/ProgressBar.hpp"

#include <charconv>
#include <optional>

namespace vesk::boot {

namespace {

constexpr float BAR_Y = 760;

std::optional<double> parseNumber(const std::string& text)
{
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the end check turns down a partly
    // numeric text such as "12x".
    if (error != std::errc() || last != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string codeMessage(const char* pattern, const std::string& code, const std::string& level)
{
    return data::detail::fill(pattern, {code, level});
}

} // namespace

ResourceUnpacker::ResourceUnpacker(std::vector<std::string> resUrls, const Bundle& bundle,
                                   const BootServices& services)
    : LoadingLayer(bundle, DOWNLOADING_LINKAGE), services_(services), resUrls_(resUrls.begin(), resUrls.end())
{
    if (resUrls_.empty()) {
        throw engine::Error("ResourceUnpacker needs a pack address");
    }
    // The current address is kept outside the queue, so a retry can reuse it and an empty queue
    // means the current pack is the last.
    resUrl_ = resUrls_.front();
    resUrls_.pop_front();

    services_.nativeUtil->resunpackInit(
        guard_.wrap([this](const std::string& code, const std::string& level) { onStatus(code, level); }));
    registered_ = true;

    progressBar_ = std::make_shared<engine::ProgressBar>(0, BAR_MAXIMUM, 0);
    progressBar_->setWidth(BAR_WIDTH);
    progressBar_->setX((WIDTH - BAR_WIDTH) / 2);
    progressBar_->setY(BAR_Y);
    progressBar_->setVisible(false);
    addChild(progressBar_);

    stopClip();
    if (_nowLoadingMC) {
        _nowLoadingMC->setVisible(false);
    }
    services_.alerts->showAlert(WIFI_MESSAGE, "Warning",
                                {{"続行する", true, guard_.wrap([this] { startDownload(); })}});
}

ResourceUnpacker::~ResourceUnpacker()
{
    // Ended first so that a status arriving while the unpacker is torn down no longer reaches this
    // object.
    guard_.end();
    unregister();
}

void ResourceUnpacker::playClip()
{
    if (_nowLoadingMC) {
        _nowLoadingMC->setVisible(true);
        _nowLoadingMC->play();
    }
}

void ResourceUnpacker::stopClip()
{
    if (_nowLoadingMC) {
        _nowLoadingMC->stop();
    }
}

void ResourceUnpacker::startDownload()
{
    playClip();
    services_.application->setSystemIdleMode(engine::Application::IDLE_MODE_KEEP_AWAKE);
    // Each attempt, a retry included, starts with a fresh value, and endDownload passes this same
    // member to the native side.
    unpackParam_ = native::Bytes();
    (void)services_.nativeUtil->resunpackStart(unpackParam_, resUrl_, services_.resDir);
}

void ResourceUnpacker::endDownload()
{
    services_.application->setSystemIdleMode(engine::Application::IDLE_MODE_NORMAL);
    services_.nativeUtil->resunpackEnd(unpackParam_);
}

// Only the download error allows a retry. An HTTP status of "500" gives the server message, while
// "404" gives the fatal one with 404 filled in.
ResourceUnpacker::Failure ResourceUnpacker::failureOf(const std::string& code, const std::string& level)
{
    if (code == "RESUNPACK_HTTP_STATUS_CODE") {
        return {false,
                data::detail::fill(level == "500" ? SERVER_ERROR_MESSAGE : HTTP_FATAL_MESSAGE, {level})};
    }
    if (code == "RESUNPACK_DOWNLOAD_ERROR") {
        return {true, codeMessage(net::ClientConfig::MESSAGE_NETWORK, code, level)};
    }
    if (code == "RESUNPACK_PARSE_ERROR") {
        // Levels 3 and 4 of a parse error get the storage text, other levels the general fatal
        // one.
        const bool storage = level == "3" || level == "4";
        return {false,
                codeMessage(storage ? STORAGE_MESSAGE : net::ClientConfig::MESSAGE_FATAL, code, level)};
    }
    if (code == "RESUNPACK_INIT_ERROR" || code == "RESUNPACK_STREAM_ERROR" ||
        code == "RESUNPACK_EXCESSIVE_DATA_ERROR" || code == "RESUNPACK_STREAM_SHORT_ERROR") {
        return {false, codeMessage(net::ClientConfig::MESSAGE_FATAL, code, level)};
    }
    return {false, codeMessage(net::ClientConfig::MESSAGE_UNKNOWN, code, level)};
}

void ResourceUnpacker::onStatus(const std::string& code, const std::string& level)
{
    if (code == "RESUNPACK_PROGRESS_TOTAL") {
        const auto total = parseNumber(level);
        // A first total of "10" widens the bar to 0 to 10; "4", a smaller number or unreadable
        // text leaves the range as it is.
        if (total && *total > BAR_MAXIMUM) {
            progressBar_->setRange(0, static_cast<float>(*total));
        }
        progressBar_->setValue(0);
        progressBar_->setVisible(true);
        return;
    }
    if (code == "RESUNPACK_PROGRESS") {
        if (const auto value = parseNumber(level)) {
            progressBar_->setValue(static_cast<float>(*value));
        }
        return;
    }
    // Every code that gets this far is terminal, unknown ones too, so the download is closed
    // before a retry or the next pack can start.
    endDownload();
    if (code == "RESUNPACK_FINISHED") {
        stopClip();
        nextPackCall_ = services_.juggler->delayCall(guard_.wrap([this] { nextPack(); }), NEXT_PACK_DELAY);
        return;
    }
    const Failure failure = failureOf(code, level);
    if (failure.retry) {
        showRetryAlert(failure.message);
    } else {
        showErrorAlert(failure.message);
    }
}

void ResourceUnpacker::nextPack()
{
    nextPackCall_.reset();
    // Recorded for each pack before the next one starts, so a later failure leaves this version in
    // place.
    services_.config->setResVersion(resUrl_);
    if (resUrls_.empty()) {
        unregister();
        // A COMPLETE listener or the removal from the parent may drop the last outside reference;
        // this one keeps the object alive through dispose.
        const auto keep = shared_from_this();
        dispatchEventWith(COMPLETE);
        removeFromParent();
        dispose();
        return;
    }
    resUrl_ = resUrls_.front();
    resUrls_.pop_front();
    playClip();
    progressBar_->setValue(0);
    progressBar_->setVisible(false);
    startDownload();
}

void ResourceUnpacker::showErrorAlert(const std::string& message)
{
    services_.application->setSystemIdleMode(engine::Application::IDLE_MODE_NORMAL);
    stopClip();
    setVisible(false);
    services_.showExitAlert(message);
}

void ResourceUnpacker::showRetryAlert(const std::string& message)
{
    services_.application->setSystemIdleMode(engine::Application::IDLE_MODE_NORMAL);
    stopClip();
    services_.alerts->showAlert(message, "Notice",
                                {{"再度実行する", true, guard_.wrap([this] { startDownload(); })}});
}

void ResourceUnpacker::unregister()
{
    // nextPack, dispose and the destructor all come here; the flag lets only the first of them
    // destroy the native side.
    if (registered_) {
        registered_ = false;
        services_.nativeUtil->resunpackDestroy();
    }
}

void ResourceUnpacker::dispose()
{
    if (disposed()) {
        return;
    }
    if (nextPackCall_) {
        nextPackCall_->cancel();
        nextPackCall_.reset();
    }
    unregister();
    guard_.end();
    LoadingLayer::dispose();
}

} // namespace vesk::boot
