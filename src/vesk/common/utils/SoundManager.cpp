#include "vesk/common/utils/SoundManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/AudioBackend.hpp"
#include "engine/sound/SoundChannel.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include <algorithm>
#include <array>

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
    backend_ = std::move(backend);
    seChannel_.reset();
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
    const auto held = found->lock();
    stores_.erase(found);
    if (dispose && held) {
        held->dispose();
    }
}

void SoundManager::removeAllAssets(bool dispose)
{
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
    if (!backend_) {
        return;
    }
    auto channel = backend_->play(sound, 0, 1, engine::SoundTransform{setting_->seVolume});
    if (channel) {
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
}

} // namespace vesk::common
