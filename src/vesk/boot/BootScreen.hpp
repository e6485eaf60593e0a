#pragma once
// Carries a fresh process from the packaged files to a player in the game: the configuration,
// the app version check, the resource packs, the home-level assets and projects of the root
// layer, the caution picture, the title and, for a new player, the sign-up. "end" when the player
// is in; the boot screen then disposes itself. With skipUnpacking (a return to the title) it
// starts at the caution picture.

#include "vesk/boot/BootServices.hpp"
#include "vesk/boot/LifeGuard.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class DisplayObject;
class TimelineBundle;
class Tween;
} // namespace vesk::engine

namespace vesk::utils {
class IAssetManager;
}

namespace vesk::metrics {
class TimingMetrics;
}

namespace vesk::boot {

class ResourceUnpacker;
class SignUpFlow;
class TitleScreen;

class BootScreen : public engine::DisplayObjectContainer {
public:
    enum class State {
        Configuration,
        UpdateRequired,
        EmptyingResources,
        Downloading,
        LoadingAssets,
        Caution,
        Title,
        SignUp,
        Ended
    };

    static constexpr const char* TITLE_BGM = "m_015";
    static constexpr const char* TITLE_VOICE = "TITLE_VOICE";
    static constexpr const char* END = "end";
    static constexpr const char* BOOT_CAUTION = "BOOT_CAUTION";
    static constexpr double FADE_LENGTH = 2;
    static constexpr double FADE_OUT_DELAY = 1;
    static constexpr double BACKGROUND_REMOVAL_DELAY = 2;

    static constexpr const char* CAUTION_FILE = "ui/start/image/start_caution.jpg";
    static constexpr const char* TITLE_BGM_FILE = "sound/music/title/m_015.mp3";
    static constexpr const char* TITLE_VOICE_FILE = "sound/voice/title/v_t_ch0{0}_01_a.mp3";
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 1136;

    static constexpr const char* MESSAGE_UPDATE_WITH_ADDRESS =
        "VESK QUENDLE\nアプリはアップデートが必要です。\nアップデートページへ遷移します。";
    static constexpr const char* MESSAGE_UPDATE_WITHOUT_ADDRESS =
        "VESK QUENDLE\nアプリはアップデートが必要です。\nアプリを終了してアップデートを行ってください。";
    static constexpr const char* MESSAGE_RMDIRS_FAILED =
        "ディレクトリ削除に失敗しました。\n\nエラーコード: {0} {1}";
    static constexpr const char* MESSAGE_RMDIRS_UNKNOWN =
        "不明なディレクトリ削除エラーが発生しました。\n\nエラーコード: {0} {1}";
    static constexpr const char* PROJECT_LOAD_FAILED = ".sspjロード失敗: ";

    explicit BootScreen(std::shared_ptr<common::IAssets> assets, bool skipUnpacking = false);
    ~BootScreen() override;

    // Queues "BOOT_CAUTION" and "m_015" from the packaged files.
    static void enqueuePkgAssets(utils::IAssetManager& assets);
    // Queues "TITLE_VOICE" (a main character drawn anew on each call) and the title's picture.
    static void enqueueAssets(utils::IAssetManager& assets);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& manager);
    // Removes and disposes what the boot alone needs.
    static void dropAssets(common::IAssets& assets);
    // "OK" opens an absolute https address in the browser and the app stays; without one (or
    // with anything else) the app exits once the alert is closed.
    static void showAppUpdateRequiredAlert(const std::optional<std::string>& url,
                                           const BootServices& services = BootServices::get());

    void dispose() override;

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] bool skipUnpacking() const { return skipUnpacking_; }
    // The caution picture while it shows.
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> image() const { return image_; }
    [[nodiscard]] std::shared_ptr<TitleScreen> title() const { return title_; }
    // The sign-up steps while they run, else null.
    [[nodiscard]] const SignUpFlow* signUp() const { return signUp_.get(); }
    [[nodiscard]] bool hasBackground() const;

private:
    void loadConfiguration();
    void onConfigurationComplete();
    void onConfigurationFailed(const std::string& message);
    // False when the app must be updated first.
    [[nodiscard]] bool checkAppVersion();
    void decideResources();
    void emptyResources(std::vector<std::string> urls);
    void download(std::vector<std::string> urls);
    void onDownloadComplete();
    void loadAssets();
    void loadProjects();
    void showCaution();
    void showTitle();
    void onTitleClose();
    void onTitleAccept();
    void endBoot();
    void removeAllChildren();
    void stopMusic();
    void showErrorAlert(const std::string& message);
    void showLoadingLayer();
    // The loading animation that start-up keeps in the root layer; null without one.
    [[nodiscard]] std::shared_ptr<engine::TimelineBundle> loadingBundle() const;

    BootServices services_;
    std::shared_ptr<common::IAssets> assets_;
    State state_ = State::Configuration;
    bool skipUnpacking_;
    std::shared_ptr<metrics::TimingMetrics> timingMetrics_;
    std::shared_ptr<engine::DisplayObject> background_;
    std::shared_ptr<engine::DisplayObject> image_;
    std::shared_ptr<TitleScreen> title_;
    std::unique_ptr<SignUpFlow> signUp_;
    std::shared_ptr<ResourceUnpacker> unpacker_;
    std::unique_ptr<sspjplayer::SspjLoaderManager> projectLoader_;
    std::shared_ptr<engine::Tween> fade_;
    std::vector<engine::ListenerHandle> configListeners_;
    std::vector<engine::ListenerHandle> listeners_;
    bool disposed_ = false;
    LifeGuard guard_;
};

} // namespace vesk::boot
