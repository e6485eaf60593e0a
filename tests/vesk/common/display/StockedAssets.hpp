#pragma once
// An in-memory asset layer for control tests, stocked with real sounds (silent), real textures
// and projects by name, over the fake file store.

#include "support/FakeAssets.hpp"

#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/sound/Sound.hpp"

namespace vesk::common::testing {

class StockedAssets : public vesk::testing::FakeAssets {
public:
    StockedAssets() : FakeAssets(std::make_shared<vesk::testing::FakeFiles>(), {}) {}

    void stockSound(const std::string& name)
    {
        sounds_[name] = std::make_shared<engine::Sound>(name, std::vector<std::int16_t>(8820, 0));
    }
    void stockTexture(const std::string& name, std::shared_ptr<engine::Texture> texture)
    {
        textures_[name] = std::move(texture);
    }
    // An empty project under the catalogue id; the fake players never read it.
    std::shared_ptr<sspjplayer::Project> stockProject(const std::string& id)
    {
        auto project = std::make_shared<sspjplayer::Project>(id + ".sspj");
        addAllProject({{id, project}});
        return project;
    }

    [[nodiscard]] SoundPtr getSound(const std::string& name) const override
    {
        const auto found = sounds_.find(name);
        return found != sounds_.end() ? found->second : FakeAssets::getSound(name);
    }
    [[nodiscard]] TexturePtr getTexture(const std::string& name) const override
    {
        const auto found = textures_.find(name);
        return found != textures_.end() ? found->second : FakeAssets::getTexture(name);
    }
    [[nodiscard]] bool hasAssetName(const std::string& name) const override
    {
        return sounds_.contains(name) || textures_.contains(name) || FakeAssets::hasAssetName(name);
    }
    void dispose() override
    {
        sounds_.clear();
        textures_.clear();
        FakeAssets::dispose();
    }

private:
    std::map<std::string, SoundPtr> sounds_;
    std::map<std::string, TexturePtr> textures_;
};

} // namespace vesk::common::testing
