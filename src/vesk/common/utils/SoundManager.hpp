#pragma once
// The one player of the process's sounds. It owns no sounds: screens register the asset stores
// they hold while on screen, and sounds are played by asset name from the first store that has it.
// One endless background music with 3-second fades and a resumable position, effects and voices
// played once. Volumes come from the setting in force; effects and voices read it on every play.

#include "vesk/common/utils/SoundEasing.hpp"
#include "vesk/model/data/Setting.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class AudioBackend;
class Juggler;
class SoundChannel;
} // namespace vesk::engine

namespace vesk::common {

class SoundManager {
    class Token {
        Token() = default;
        friend class SoundManager;
    };

public:
    static constexpr const char* FADE_IN = "fade-in";
    static constexpr const char* FADE_OUT = "fade-out";
    static constexpr const char* SE_DONE = "se_001";
    static constexpr const char* SE_CANCEL = "se_002";
    // Seconds of every background-music fade.
    static constexpr double fadeDuration = 3.0;
    static constexpr double VOICE_FADE_DURATION = 1.0;
    // The repeat count of background music: it never ends in practice.
    static constexpr int BGM_REPEATS = 2147483647;

    explicit SoundManager(Token token);
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager();

    // Made on first use; lives for the whole process.
    [[nodiscard]] static SoundManager& instance();
    // Queues the decide and cancel sounds of the package under "se_001" and "se_002".
    static void enqueueCommonSE(utils::IAssetManager& store);

    // Where sounds play; none: every play is skipped as if no channel were free.
    void setBackend(std::shared_ptr<engine::AudioBackend> backend);
    [[nodiscard]] const std::shared_ptr<engine::AudioBackend>& backend() const { return backend_; }
    // The frame scheduler that runs the fades; none: a fade ends at once.
    void setJuggler(engine::Juggler* juggler) { juggler_ = juggler; }

    // Registering a store twice keeps one entry. A store that is destroyed drops out by itself.
    void addAssets(const std::shared_ptr<utils::IAssetManager>& store);
    void removeAssets(const utils::IAssetManager& store, bool dispose = false);
    void removeAllAssets(bool dispose = false);
    [[nodiscard]] bool hasSound(const std::string& id) const;

    // Plays the sound once at the setting's SE volume. A sound no store holds throws Error unless
    // `noException` is set, when it is skipped.
    void playSE(const std::string& id, bool noException = false);
    // Stops the most recent sound effect only.
    void stopSE();

    // Plays the music without end from `position` (ms), every repeat restarting there, while the
    // running one fades out. `effect` is "", "fade-in" or "fade-out" in any letter case; another
    // text throws Error after the old music began to fade. Music no store holds stops the running
    // one at once.
    void playBGM(const std::string& id, const std::string& effect = "", double position = 0);
    // Remembers the position, then fades out over 3 s or stops at once.
    void stopBGM(bool fadeOut);
    // Plays the voice once at the voice volume; its length in seconds. A voice no store holds
    // throws Error.
    double playVoice(const std::string& id);
    // Fades the most recent voice out over 1 s, or stops it.
    void stopVoice(bool fadeOut);
    // Remembers the music's position and stops music, the last effect and the last voice.
    void pause();
    // Restarts the last music started from the remembered position, without fade.
    void resume();

    [[nodiscard]] const std::optional<std::string>& lastPlayBGM() const { return lastPlayBGM_; }
    [[nodiscard]] double playingBgmPosition() const { return playingBgmPosition_; }
    [[nodiscard]] const std::shared_ptr<SoundEasing>& currentEasing() const { return currentEasing_; }
    [[nodiscard]] const std::shared_ptr<engine::SoundChannel>& bgmChannel() const { return bgmChannel_; }

    [[nodiscard]] const std::shared_ptr<model::Setting>& setting() const { return setting_; }
    // None restores the defaults. The music playing takes the new music volume at once.
    void setSetting(std::shared_ptr<model::Setting> setting);

    // The manager lives for the whole process: nothing to release.
    void dispose() {}

private:
    [[nodiscard]] utils::IAssetManager::SoundPtr findSound(const std::string& id) const;
    void prune();
    [[nodiscard]] std::shared_ptr<engine::SoundChannel> play(const utils::IAssetManager::SoundPtr& sound,
                                                             double position, int repeats, double volume);
    void startRamp(const std::shared_ptr<SoundEasing>& ramp, std::shared_ptr<engine::SoundChannel> channel);

    std::vector<std::weak_ptr<utils::IAssetManager>> stores_;
    std::shared_ptr<engine::AudioBackend> backend_;
    std::shared_ptr<model::Setting> setting_;
    engine::Juggler* juggler_ = nullptr;
    std::shared_ptr<engine::SoundChannel> seChannel_;
    std::shared_ptr<engine::SoundChannel> voiceChannel_;
    std::shared_ptr<engine::SoundChannel> bgmChannel_;
    std::shared_ptr<SoundEasing> currentEasing_;
    std::optional<std::string> lastPlayBGM_;
    double playingBgmPosition_ = 0;
};

} // namespace vesk::common
