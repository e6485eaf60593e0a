#pragma once
// The sprite-animation projects and dressed avatars a story loads after its files: one project
// per animation or cast, limited to the animes its steps play, the catalogue's avatar projects
// when the story declares avatars, and one dressed avatar per avatar declaration.

#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"
#include "vesk/sspjplayer/xml/ProjectInfo.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
} // namespace pugi

namespace vesk::model {
class CharClothes;
} // namespace vesk::model

namespace vesk::adventure::scenario {

struct ScenarioProjectPlan {
    // The anime the avatar effect project is limited to.
    static constexpr const char* AVATAR_EFFECT_ANIME = "avatar_effect_story";

    // For SspjLoaderManager::addUrl(url, id, preloadedXml, nullptr, options).
    struct ProjectRequest {
        std::string id;
        std::string url;
        // The XML queued under the id, or null when the store has none.
        std::shared_ptr<pugi::xml_document> preloadedXml;
        std::shared_ptr<const sspjplayer::LoaderOptions> options;
    };
    // For one ClothedAvatarProject over the avatar project, stored under id.
    struct AvatarRequest {
        std::string id;
        std::int32_t charId;
        std::shared_ptr<vesk::model::CharClothes> clothes;
    };

    std::vector<ProjectRequest> projects;
    // AVATAR and AVATAR_EFFECT (limited) when the story declares avatars.
    std::vector<sspjplayer::ProjectInfo> catalogue;
    std::vector<AvatarRequest> avatars;
    // Animations and casts that no step plays, which the story cannot load.
    std::vector<std::string> withoutAnimeList;

    // An animation whose "src" is refused is left out, like a missing file.
    [[nodiscard]] static ScenarioProjectPlan of(const Scenario& scenario, const utils::IAssetManager& assets);
};

} // namespace vesk::adventure::scenario
