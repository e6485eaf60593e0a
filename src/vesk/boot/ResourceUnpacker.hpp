#pragma once
// The boot's download view: warns once to use Wi-Fi, then has the native unpacker fetch and
// unpack each pack in turn into the resource directory behind the "Downloading" clip and a
// progress bar, storing the reached resource version after each pack. "complete" when the list
// is done (the view then removes and disposes itself). A network failure offers to try the same
// pack again; every other failure ends the app.

#include "vesk/boot/BootServices.hpp"
#include "vesk/boot/LifeGuard.hpp"
#include "vesk/loading/LoadingLayer.hpp"

#include "native/common/Bytes.hpp"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class DelayedCall;
class ProgressBar;
} // namespace vesk::engine

namespace vesk::boot {

class ResourceUnpacker : public loading::LoadingLayer {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr float BAR_WIDTH = 500;
    static constexpr float BAR_MAXIMUM = 4;
    static constexpr double NEXT_PACK_DELAY = 0.2;

    static constexpr const char* WIFI_MESSAGE =
        "データのダウンロードを行います。\n\n安定してWi-Fi通信できる場所へ移動"
        "した上で\n続行してください。";
    static constexpr const char* SERVER_ERROR_MESSAGE =
        "ダウンロードサーバでエラーが発生しました。\n\nHTTPコード: {0}";
    static constexpr const char* HTTP_FATAL_MESSAGE =
        "致命的なダウンロードエラーが発生しました。\n\nHTTPコード: {0}";
    static constexpr const char* STORAGE_MESSAGE = "ダウンロード中にエラーが発生しました。ストレージ容量が足"
                                                   "りない可能性があります。\n\nエラーコード: {0} {1}";

    // resUrls must not be empty. Registers with the native unpacker and shows the Wi-Fi alert.
    ResourceUnpacker(std::vector<std::string> resUrls, const Bundle& bundle,
                     const BootServices& services = BootServices::get());
    ~ResourceUnpacker() override;

    // Stops the clip, hides the view; "終了する" exits the app.
    void showErrorAlert(const std::string& message);
    // Stops the clip; "再度実行する" downloads the same pack again.
    void showRetryAlert(const std::string& message);
    void dispose() override;

    // The alert for a terminal report other than "RESUNPACK_FINISHED": retry or not, and its text.
    struct Failure {
        bool retry = false;
        std::string message;
    };
    [[nodiscard]] static Failure failureOf(const std::string& code, const std::string& level);

    [[nodiscard]] const std::string& resUrl() const { return resUrl_; }
    [[nodiscard]] const engine::ProgressBar& progressBar() const { return *progressBar_; }

private:
    void startDownload();
    void endDownload();
    void onStatus(const std::string& code, const std::string& level);
    void nextPack();
    void stopClip();
    void playClip();
    void unregister();

    BootServices services_;
    std::string resUrl_;
    std::deque<std::string> resUrls_;
    native::Bytes unpackParam_;
    std::shared_ptr<engine::ProgressBar> progressBar_;
    std::shared_ptr<engine::DelayedCall> nextPackCall_;
    LifeGuard guard_;
    bool registered_ = false;
};

} // namespace vesk::boot
