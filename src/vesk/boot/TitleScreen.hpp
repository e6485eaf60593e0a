#pragma once
// The title inside the boot screen: the title picture with the START animations and the buttons
// for data transfer, inquiry and tap to start. A tap connects the command channel and, by the
// handshake, lets a known player in ("close"), shows a new one the terms of use ("ACCEPT" once
// accepted) or, from the data button, takes a transfer code that brings another device's player
// here ("close"). Every failure shows its message and leaves the title usable.

#include "vesk/common/utils/NativeFileUtil.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/ui/Component.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class Quad;
} // namespace vesk::engine

namespace vesk::data {
struct Message;
} // namespace vesk::data

namespace vesk::common {
class IAssets;
class IControlPlayer;
class TextViewer;
} // namespace vesk::common

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::sspjplayer {
class Project;
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::boot {

class TitleScreen : public engine::Component {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr const char* ACCEPT = "ACCEPT";
    static constexpr const char* TITLE_IMAGE = "TITLE_IMAGE";
    static constexpr const char* TITLE_IMAGE_FILE = "ui/top/image/top.jpg";
    static constexpr const char* TERMS_FILE = "text/home/acceptable_use_policy.txtz";
    static constexpr const char* TERMS_FILE_IOS = "text/home/acceptable_use_policy_ios.txtz";
    static constexpr const char* TERMS_TITLE = "利用規約";
    static constexpr float TERMS_FONT_SIZE = 12;
    static constexpr float TERMS_LEADING = -5;
    static constexpr std::size_t CODE_LENGTH = 13;
    static constexpr const char* CODE_TITLE = "引き継ぎコード";
    static constexpr const char* CODE_MESSAGE = "{0} 文字以内で入力してください";

    static constexpr const char* NO_SERVER_MESSAGE = "サーバーと通信できません";
    static constexpr const char* HANDSHAKE_ERROR_MESSAGE = "初期通信エラー";
    static constexpr const char* TRANSFER_SUCCEEDED = "引き継ぎ処理に成功しました";
    static constexpr const char* TRANSFER_FAILED = "引き継ぎ処理に失敗しました";
    static constexpr const char* TERMS_UNREADABLE = "利用規約を読み込めませんでした";

    static constexpr const char* DATA_PART = "s_data";
    static constexpr const char* INQUIRY_PART = "s_inquiry";
    static constexpr const char* TAP_PART = "s_tap";

    enum class State {
        Idle,
        Connecting,
        Terms,
        TransferCode,
        Transferring,
        Done,
    };

    // What the title reaches outside the channel; start-up installs them, tests their fakes.
    struct Services {
        // The engine's opener of https addresses; empty opens nothing.
        std::function<bool(const std::string& url)> openUrl;
        // Reads a resource text; empty reads through the native file loader.
        std::function<void(const std::string& path, common::NativeFileUtil::TextHandler handler)> loadText;
    };
    static void installServices(Services services);

    explicit TitleScreen(std::shared_ptr<common::IAssets> assets);
    ~TitleScreen() override;

    // Queues the title picture as "TITLE_IMAGE".
    static void enqueueAssets(utils::IAssetManager& assets);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& manager);
    // Removes and disposes the title picture and the START project.
    static void dropAssets(common::IAssets& assets);

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] bool isRuleRejected() const { return isRuleRejected_; }
    [[nodiscard]] bool isMigrationMode() const { return isMigrationMode_; }
    // The looping tap-to-start player; null before initialization and without the START project.
    [[nodiscard]] common::IControlPlayer* player() const { return player_.get(); }
    [[nodiscard]] const std::shared_ptr<engine::Quad>& black() const { return black_; }
    [[nodiscard]] const std::shared_ptr<common::TextViewer>& textViewer() const { return textViewer_; }

    // What a touch beginning on the title picture does.
    void tapToStart();
    void dispose() override;

protected:
    void initialize() override;

private:
    void addPlayers(const std::shared_ptr<sspjplayer::Project>& project);
    void onPart(const std::string& partName);
    void connect();
    void goOnAfterReconnect();
    void onConnectionEvent(const engine::Event& event);
    void failConnection(const std::string& message);
    void becomeIdle();
    void showTerms();
    void onTermsText(const std::optional<std::string>& text);
    void showCodeInput();
    void sendTransfer(const std::string& code);
    void onTransferReply(const std::shared_ptr<data::Message>& reply);
    // An OK dialog with the message; `then` runs when it closes.
    void showMessage(const std::string& message, std::function<void(TitleScreen&)> then);
    void dispatchOnce(const char* type);

    std::shared_ptr<common::IAssets> assets_;
    std::shared_ptr<common::IControlPlayer> buttons_;
    std::shared_ptr<common::IControlPlayer> player_;
    std::shared_ptr<engine::Quad> black_;
    std::shared_ptr<common::TextViewer> textViewer_;
    bool isRuleRejected_ = false;
    bool isMigrationMode_ = false;
    State state_ = State::Idle;
    engine::ListenerGroup listeners_;
    // The channel's three events while a connection's outcome is awaited.
    engine::ListenerGroup channel_;
    engine::ListenerGroup popUps_;
    engine::ListenerGroup viewer_;
};

} // namespace vesk::boot
