#pragma once
// The client configuration downloaded at boot: fetched with entity-tag caching, checked, unpacked
// and kept as XML. It gives the WebSocket endpoint and the 16-byte device id to the command channel,
// keeps the installed resource-pack version and reads the store billing key. The outcome of a load
// is one event: COMPLETE, IO_ERROR or FATAL_ERROR (data: ClientConfigMessage).

#include "vesk/external/AsyncLoader.hpp"
#include "vesk/external/LogSink.hpp"
#include "vesk/net/IHubState.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "native/nativeutil/ws/WsWire.hpp"

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vesk::external {
class NativeUtil;
}
namespace vesk::platform {
class PlatformUtil;
}

namespace vesk::net {

// The data of IO_ERROR and FATAL_ERROR.
struct ClientConfigMessage {
    std::string message;
};

// The WebSocket endpoint of the configuration.
struct WsConfig {
    std::string host;
    unsigned port = 0;
    std::string path;
    native::ws::Bytes pkey;
};

class ClientConfig : public engine::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr const char* FATAL_ERROR = "fatalError";

    static constexpr const char* MESSAGE_BAD_DATA = "ダウンロードデータが正しくありません。";
    static constexpr const char* MESSAGE_HTTP_NOT_FOUND =
        "ダウンロードエラーが発生しました。\n\nHTTPステータスコード: {0}";
    static constexpr const char* MESSAGE_HTTP_STATUS =
        "ダウンロードエラーが発生しました。\n時間を置いて再度お試しください。\n\nHTTPステータスコード: {0}";
    static constexpr const char* MESSAGE_NETWORK =
        "ダウンロード中にネットワークエラーが失敗しました。ネットワークに接続されていることを確認してください"
        "。\n\nエラーコード: {0} {1}";
    static constexpr const char* MESSAGE_RESTART =
        "ダウンロード中にエラーが発生しました。アプリを再起動してください。\n\nエラーコード: {0} {1}";
    static constexpr const char* MESSAGE_FATAL =
        "致命的なダウンロードエラーが発生しました。\n\nエラーコード: {0} {1}";
    static constexpr const char* MESSAGE_UNKNOWN =
        "不明なダウンロードエラーが発生しました。\n\nエラーコード: {0} {1}";

    struct Context {
        external::NativeUtil& bridge;
        platform::PlatformUtil& platform;
        IHubState& hub;
        // Holds the text file "ConfigUrl" with the URL template.
        std::filesystem::path packageDirectory;
        // Holds "license/key".
        std::filesystem::path applicationDirectory;
        // "i", "a" or "d"; the device facts' letter when not given.
        std::optional<std::string> osLetter;
        external::LogSink log = external::stderrLogSink();
    };

    // The one configuration; a second while one exists fails with "ClientConfig multiple instanciation".
    explicit ClientConfig(Context context);
    ClientConfig(const ClientConfig&) = delete;
    ClientConfig& operator=(const ClientConfig&) = delete;
    ~ClientConfig() override;

    // The one configuration; IllegalOperationError while none was made.
    [[nodiscard]] static ClientConfig& inst();

    // Starts the download of url, or of the template's versioned name without one.
    void loadXML(const std::optional<std::string>& url = std::nullopt);
    // The template filled with the OS letter and the version (or "" for the fallback name).
    [[nodiscard]] std::string configUrl(bool fallback = false) const;

    // The configuration in use; null until a load succeeded.
    [[nodiscard]] const pugi::xml_document* xml() const { return xml_.get(); }
    [[nodiscard]] std::optional<native::ws::Uiid> uiid() const;
    [[nodiscard]] std::optional<std::string> respackBaseUrl() const;
    [[nodiscard]] WsConfig wsConfig() const;
    // Installed pack version, -1 when none is stored.
    [[nodiscard]] int getResVersion() const;
    void setResVersion(int value);
    // The last run of digits of a pack URL, plus 1 for a ".diff"; a text without a digit stores nothing.
    void setResVersion(const std::string& url);
    [[nodiscard]] std::optional<std::string> appLicenseKey() const;

    // The device id of an identifier text (any case), or none when it is not UID text.
    [[nodiscard]] static std::optional<native::ws::Uiid> uiidFromText(const std::optional<std::string>& text);
    // Two hexadecimal digits per byte; an odd last digit is ignored.
    [[nodiscard]] static native::ws::Bytes keyFromHex(const std::string& text);
    // The event and message of a transfer failure numbered as a CURLcode.
    [[nodiscard]] static std::pair<const char*, std::string> curlFailure(int errorNumber);

private:
    void onLoaded(engine::Event& event, const std::string& url);
    void onSuccess(external::AsyncLoaderEventData& data, const std::string& url);
    void onBody(std::span<const std::uint8_t> body, const std::optional<std::string>& etag);
    void fail(const char* type, std::string message);
    [[nodiscard]] pugi::xml_node root() const;

    static ClientConfig* instance_;

    Context context_;
    std::shared_ptr<const pugi::xml_document> xml_;
    std::shared_ptr<external::AsyncLoader> loader_;
};

} // namespace vesk::net
