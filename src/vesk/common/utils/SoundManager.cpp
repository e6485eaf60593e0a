/*
 * Finds sounds by name in the registered stores and plays them through the backend, keeping the
 * latest channel of each sort so it can be stopped later. Stores are held weakly, so registering
 * one doesn't keep it alive. Background music also keeps its name and position, which pause and
 * resume rely on. Fades are SoundEasing ramps that run on the scheduler, or jump straight to their
 * end when there is none.
 */
#include "vesk/common/utils/SoundManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/sound/AudioBackend.hpp"
#include "engine/sound/SoundChannel.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vesk::common {

SoundManager::SoundManager(Token /*token*/) : setting_(std::make_shared<model::Setting>()) {}

SoundManager::~SoundManager() = default;

SoundManager& SoundManager::instance()
{
    static SoundManager manager{Token{}};
    return manager;
}

void SoundManager::enqueueCommonSE(utils::IAssetManager& store)
{
    static constexpr std::array<const char*, 2> kFiles = {"sound/se/common/se_001.mp3",
                                                          "sound/se/common/se_002.mp3"};
    for (const char* file : kFiles) {
        store.enqueueWithName(std::filesystem::path(utils::AssetUtil::resolveNativePkgFile(file)));
    }
}

void SoundManager::setBackend(std::shared_ptr<engine::AudioBackend> backend)
{
    // Channels of the former backend are forgotten, but the last music and its position stay, so
    // resume can start it on the new one.
    backend_ = std::move(backend);
    seChannel_.reset();
    voiceChannel_.reset();
    bgmChannel_.reset();
    currentEasing_.reset();
}

void SoundManager::prune()
{
    std::erase_if(stores_, [](const auto& store) { return store.expired(); });
}

void SoundManager::addAssets(const std::shared_ptr<utils::IAssetManager>& store)
{
    prune();
    if (!store) {
        return;
    }
    const bool known =
        std::any_of(stores_.begin(), stores_.end(), [&](const auto& entry) { return entry.lock() == store; });
    if (!known) {
        stores_.push_back(store);
    }
}

void SoundManager::removeAssets(const utils::IAssetManager& store, bool dispose)
{
    prune();
    const auto found = std::find_if(stores_.begin(), stores_.end(),
                                    [&](const auto& entry) { return entry.lock().get() == &store; });
    if (found == stores_.end()) {
        return;
    }
    // This strong reference keeps the store alive from the erase until dispose has run.
    const auto held = found->lock();
    stores_.erase(found);
    if (dispose && held) {
        held->dispose();
    }
}

void SoundManager::removeAllAssets(bool dispose)
{
    // The list is taken out first, so a dispose that calls back into this manager finds it empty
    // and can't disturb the loop.
    auto stores = std::move(stores_);
    stores_.clear();
    for (const auto& entry : stores) {
        if (const auto store = entry.lock(); store && dispose) {
            store->dispose();
        }
    }
}

utils::IAssetManager::SoundPtr SoundManager::findSound(const std::string& id) const
{
    // Registration order decides: when two stores hold the same name, the one added earlier wins.
    for (const auto& entry : stores_) {
        if (const auto store = entry.lock()) {
            if (auto sound = store->getSound(id)) {
                return sound;
            }
        }
    }
    return nullptr;
}

bool SoundManager::hasSound(const std::string& id) const
{
    return findSound(id) != nullptr;
}

void SoundManager::playSE(const std::string& id, bool noException)
{
    const auto sound = findSound(id);
    if (!sound) {
        if (noException) {
            return;
        }
        throw engine::Error("指定されたSEはロードされていません:" + id);
    }
    // When no channel is given, the previous one is kept and stopSE still acts on it.
    if (auto channel = play(sound, 0, 1, setting_->seVolume)) {
        seChannel_ = std::move(channel);
    }
}

void SoundManager::stopSE()
{
    if (seChannel_) {
        seChannel_->stop();
    }
}

void SoundManager::setSetting(std::shared_ptr<model::Setting> setting)
{
    setting_ = setting ? std::move(setting) : std::make_shared<model::Setting>();
    if (bgmChannel_) {
        bgmChannel_->setSoundTransform({setting_->bgmVolume});
    }
}

std::shared_ptr<engine::SoundChannel> SoundManager::play(const utils::IAssetManager::SoundPtr& sound,
                                                         double position, int repeats, double volume)
{
    if (!backend_) {
        return nullptr;
    }
    return backend_->play(sound, position, repeats, engine::SoundTransform{volume});
}

void SoundManager::startRamp(const std::shared_ptr<SoundEasing>& ramp,
                             std::shared_ptr<engine::SoundChannel> channel)
{
    if (!channel) {
        return;
    }
    if (juggler_) {
        ramp->start(std::move(channel), *juggler_);
        return;
    }
    // A ramp can only be started on a scheduler, so a temporary one takes it; advancing by the
    // full duration then applies the final volume or the stop immediately.
    engine::Juggler once;
    ramp->start(std::move(channel), once);
    ramp->advanceTime(ramp->duration());
}

void SoundManager::playBGM(const std::string& id, const std::string& effect, double position)
{
    const auto sound = findSound(id);
    if (!sound) {
        stopBGM(false);
        return;
    }
    // The old music fades on its own channel while the new one starts, so the two overlap for up
    // to 3 seconds.
    stopBGM(true);
    // This only drops the manager's reference; a scheduler that took the ramp goes on running it.
    currentEasing_.reset();

    std::string lowered = effect;
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which plain char can yield.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const double full = setting_->bgmVolume;
    double volume = full;
    std::shared_ptr<SoundEasing> ramp;
    // A fade-in must start the channel at volume 0, or full volume would be heard until the first
    // step. A fade-out starts at full volume and stops the music after 3 seconds.
    if (lowered == FADE_IN) {
        volume = 0;
        ramp = std::make_shared<SoundEasing>(0, full, fadeDuration);
    } else if (lowered == FADE_OUT) {
        ramp = std::make_shared<SoundEasing>(full, 0, fadeDuration);
    } else if (!lowered.empty()) {
        throw engine::Error("bgmEffect属性に不明な値が設定されています: " + effect);
    }

    bgmChannel_ = play(sound, position, BGM_REPEATS, volume);
    lastPlayBGM_ = id;
    // Overwrites the position that stopBGM stored for the previous music, which no longer belongs
    // to the name in lastPlayBGM_.
    playingBgmPosition_ = 0;
    if (ramp && bgmChannel_) {
        currentEasing_ = ramp;
        startRamp(ramp, bgmChannel_);
    }
}

void SoundManager::stopBGM(bool fadeOut)
{
    if (!bgmChannel_) {
        return;
    }
    // Read before the fade or stop, while the channel is still at the place to remember.
    playingBgmPosition_ = bgmChannel_->position();
    if (fadeOut) {
        currentEasing_ = std::make_shared<SoundEasing>(setting_->bgmVolume, 0, fadeDuration);
        startRamp(currentEasing_, bgmChannel_);
    } else {
        bgmChannel_->stop();
    }
}

double SoundManager::playVoice(const std::string& id)
{
    const auto sound = findSound(id);
    if (!sound) {
        throw engine::Error("指定されたvoiceはロードされていません:" + id);
    }
    if (auto channel = play(sound, 0, 1, setting_->voiceVolume)) {
        voiceChannel_ = std::move(channel);
    }
    // The length is in milliseconds, so 2500 returns 2.5. It is returned even when no channel was
    // given, so callers can time themselves by it without audio.
    return sound->length() / 1000.0;
}

void SoundManager::stopVoice(bool fadeOut)
{
    if (!voiceChannel_) {
        return;
    }
    if (fadeOut) {
        startRamp(std::make_shared<SoundEasing>(setting_->voiceVolume, 0, VOICE_FADE_DURATION),
                  voiceChannel_);
    } else {
        voiceChannel_->stop();
    }
}

void SoundManager::pause()
{
    if (bgmChannel_) {
        playingBgmPosition_ = bgmChannel_->position();
        bgmChannel_->stop();
        // With the channel gone, resume has nothing to fade out, and a second pause leaves the
        // remembered position alone.
        bgmChannel_.reset();
    }
    stopSE();
    stopVoice(false);
}

void SoundManager::resume()
{
    if (lastPlayBGM_) {
        // The position is passed by value, so playBGM can reset the field to 0 without losing it.
        playBGM(*lastPlayBGM_, "", playingBgmPosition_);
    }
}

} // namespace vesk::common
