/*
 * Works out which animation projects and dressed avatars a story needs. It pairs each animation
 * with the animes collected for its id and with the XML the asset store holds under that id, then
 * adds the avatar projects and one request per avatar declaration. It is meant for a filled
 * Scenario, since the anime lists come from the reader's last step.
 */
#include "vesk/adventure/scenario/ScenarioProjectPlan.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/utils/IAssetManager.hpp"

namespace vesk::adventure::scenario {

ScenarioProjectPlan ScenarioProjectPlan::of(const Scenario& scenario, const utils::IAssetManager& assets)
{
    ScenarioProjectPlan plan;
    const auto defaults = std::make_shared<const sspjplayer::LoaderOptions>();
    for (const auto& node : scenario.getAnimations()) {
        const auto animes = scenario.usedAnimesByCastId.find(node->id);
        // Tested before the path, so an unplayed animation is listed here even when its name would
        // be refused.
        if (animes == scenario.usedAnimesByCastId.end()) {
            plan.withoutAnimeList.push_back(node->id);
            continue;
        }
        auto url = scenario.resolvePath(node->src);
        if (!url) {
            continue;
        }
        // The last letter of the name picks the options, which are then narrowed to this
        // animation's own animes.
        const auto& base = node->src.ends_with('z') ? common::Projects::nativeOpts() : defaults;
        plan.projects.push_back(
            {node->id, std::move(*url), assets.getXml(node->id), base->withTargetAnimes(animes->second)});
    }
    const auto avatars = scenario.getAvatars();
    if (!avatars.empty()) {
        const auto& effect = common::Projects::AVATAR_EFFECT();
        plan.catalogue.push_back(common::Projects::AVATAR());
        plan.catalogue.push_back(
            {effect.id, effect.url, effect.loaderOptions->withTargetAnimes({AVATAR_EFFECT_ANIME})});
    }
    for (const auto& avatar : avatars) {
        plan.avatars.push_back({avatar->id, avatar->charId, avatar->toCharClothes()});
    }
    return plan;
}

} // namespace vesk::adventure::scenario
