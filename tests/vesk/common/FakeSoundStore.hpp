/*
 * Stands in for an asset manager where only sounds matter. Lookups go to the store's own map and
 * then to an optional parent, while enqueued paths are merely written down and never turn into
 * sounds. The free functions at the end read a recording backend's log, so a test can compare what
 * was started with what the store offered.
 */
#pragma once
// An asset store for tests that holds only sounds, given by name, and records what was queued.

#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/Sound.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include <map>
#include <string>
#include <vector>

namespace vesk::common::testing {

class FakeSoundStore : public utils::IAssetManager {
public:
    // The parent is neither owned nor changed and has to outlive this store. A name given twice
    // ends up as one sound.
    explicit FakeSoundStore(std::vector<std::string> names = {}, const FakeSoundStore* parent = nullptr)
        : parent_(parent)
    {
        for (auto& name : names) {
            // 100 ms of silence.
            sounds_[name] = std::make_shared<engine::Sound>(name, std::vector<std::int16_t>(8820, 0));
        }
    }

    void put(const std::string& name, SoundPtr sound) { sounds_[name] = std::move(sound); }
    // A silent sound of that length.
    void add(const std::string& name, double ms)
    {
        // Whole frames are counted first and then multiplied by the channels, so a fractional
        // length is cut to a full frame and never leaves half of one.
        const auto frames = static_cast<std::size_t>(ms * engine::Sound::kSampleRate / 1000.0);
        sounds_[name] = std::make_shared<engine::Sound>(
            name, std::vector<std::int16_t>(frames * engine::Sound::kChannels, 0));
    }

    std::string enqueueWithName(Asset asset, const std::optional<std::string>& name,
                                std::shared_ptr<const engine::TextureOptions> /*options*/) override
    {
        // Stays empty for an asset that is neither a string nor a path, and the empty entry is
        // still queued, so queued grows by one with each call.
        std::string path;
        if (const auto* text = std::get_if<std::string>(&asset)) {
            path = *text;
        } else if (const auto* file = std::get_if<std::filesystem::path>(&asset)) {
            path = file->string();
        }
        queued.push_back(path);
        // Without a given name the file's stem is used: "sound/se/common/se_013.mp3" becomes
        // "se_013".
        return name.value_or(std::filesystem::path(path).stem().string());
    }
    [[nodiscard]] bool hasAssetName(const std::string& name) const override
    {
        // Follows the same path as getSound, so a sound held only by the parent counts as present.
        return getSound(name) != nullptr;
    }
    // Reports completion at once and leaves queued as it is, so a test can still read the list
    // after loading.
    void loadQueue(Progress onProgress) override { onProgress(1); }
    [[nodiscard]] XmlPtr getXml(const std::string& /*name*/) const override { return nullptr; }
    [[nodiscard]] TexturePtr getTexture(const std::string& /*name*/) const override { return nullptr; }
    [[nodiscard]] std::vector<TexturePtr> getTextures(const std::string& /*prefix*/,
                                                      std::vector<TexturePtr> result) const override
    {
        return result;
    }
    [[nodiscard]] BytesPtr getByteArray(const std::string& /*name*/) const override { return nullptr; }
    [[nodiscard]] SoundPtr getSound(const std::string& name) const override
    {
        // An own entry hides the parent's entry of the same name, even when put stored a null
        // sound there.
        if (const auto found = sounds_.find(name); found != sounds_.end()) {
            return found->second;
        }
        return parent_ ? parent_->getSound(name) : nullptr;
    }
    void addObject(const std::string& /*name*/, Object /*object*/) override {}
    [[nodiscard]] Object getObject(const std::string& /*name*/) const override { return {}; }
    RemovedAsset removeAsset(const std::string& /*name*/, bool /*dispose*/) override { return {}; }
    [[nodiscard]] PathResolver pathResolver() const override { return {}; }
    void setPathResolver(PathResolver /*resolver*/) override {}
    void dispose() override
    {
        // Counts the calls so a test can tell whether and how often the store was disposed. Only
        // its own sounds go; the parent and the queued list are left alone.
        ++disposals;
        sounds_.clear();
    }

    std::vector<std::string> queued;
    int disposals = 0;

private:
    const FakeSoundStore* parent_;
    std::map<std::string, SoundPtr> sounds_;
};

// The sounds the backend started since the log was last cleared, in order.
inline std::vector<engine::RecordingBackend::Entry> playsOf(const engine::RecordingBackend& backend)
{
    std::vector<engine::RecordingBackend::Entry> result;
    for (const auto& entry : backend.log()) {
        // Other kinds of entry are left out, and the log itself is not changed.
        if (entry.kind == engine::RecordingBackend::Kind::Play) {
            result.push_back(entry);
        }
    }
    return result;
}

// The names of those sounds; clears the log.
inline std::vector<std::string> takeSoundNames(engine::RecordingBackend& backend)
{
    std::vector<std::string> names;
    for (const auto& entry : playsOf(backend)) {
        names.push_back(entry.sound);
    }
    // Cleared after the names are copied, so the next call returns only later sounds. Entries of
    // other kinds are dropped along with them.
    backend.clearLog();
    return names;
}

} // namespace vesk::common::testing
