#pragma once
// The one player of the process's sounds. It owns no sounds: screens register the asset stores
// they hold while on screen, and sounds are played by asset name from the first store that has it.
// Volumes come from the setting in force; sound effects read it on every play.

#include "vesk/model/data/Setting.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class AudioBackend;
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

    [[nodiscard]] const std::shared_ptr<model::Setting>& setting() const { return setting_; }
    // None restores the defaults.
    void setSetting(std::shared_ptr<model::Setting> setting);

    // The manager lives for the whole process: nothing to release.
    void dispose() {}

private:
    [[nodiscard]] utils::IAssetManager::SoundPtr findSound(const std::string& id) const;
    void prune();

    std::vector<std::weak_ptr<utils::IAssetManager>> stores_;
    std::shared_ptr<engine::AudioBackend> backend_;
    std::shared_ptr<model::Setting> setting_;
    std::shared_ptr<engine::SoundChannel> seChannel_;
};

} // namespace vesk::common
