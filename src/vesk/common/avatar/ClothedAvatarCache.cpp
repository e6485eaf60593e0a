/*
 * Holds at most one avatar project for each character, plus one under the assist key, for the
 * whole program. The cache disposes a project when it is replaced or cleared, so others who still
 * hold its pointer are left with a disposed project. Keys are checked on reading as well as
 * writing, so hasKey throws for a bad id rather than returning false.
 */
#include "vesk/common/avatar/ClothedAvatarCache.hpp"

#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "vesk/Constants.hpp"

#include "engine/app/ArgumentError.hpp"

#include <string>

namespace vesk::common {

ClothedAvatarCache& ClothedAvatarCache::instance()
{
    static ClothedAvatarCache cache;
    return cache;
}

void ClothedAvatarCache::checkKey(int charId)
{
    if (charId != ASSIST_KEY && (charId < Constants::CHAR_ID_FIRST || charId > Constants::CHAR_ID_LAST)) {
        throw engine::ArgumentError("charId is out of range: " + std::to_string(charId));
    }
}

std::shared_ptr<sspjplayer::Project> ClothedAvatarCache::getProject(int charId) const
{
    checkKey(charId);
    const auto found = projects_.find(charId);
    return found == projects_.end() ? nullptr : found->second;
}

bool ClothedAvatarCache::hasKey(int charId) const
{
    return getProject(charId) != nullptr;
}

void ClothedAvatarCache::updateProject(int charId, const std::shared_ptr<sspjplayer::Project>& project)
{
    checkKey(charId);
    auto& slot = projects_[charId];
    // Storing the same project again must not dispose it, as it stays in use.
    if (slot && slot != project) {
        slot->dispose();
    }
    slot = project;
    // A null project clears the entry, so no empty slot remains in the map.
    if (!slot) {
        projects_.erase(charId);
    }
}

void ClothedAvatarCache::update(const ClothedAvatarProject& avatar)
{
    if (!avatar.isLoaded() || !avatar.project()) {
        throw engine::ArgumentError("not loaded project");
    }
    updateProject(avatar.charId(), avatar.project());
}

void ClothedAvatarCache::clear(int charId)
{
    checkKey(charId);
    const auto found = projects_.find(charId);
    if (found == projects_.end()) {
        return;
    }
    // The project is moved out and its entry erased before dispose, so the map no longer holds it
    // while it is being torn down.
    const auto project = std::move(found->second);
    projects_.erase(found);
    if (project) {
        project->dispose();
    }
}

void ClothedAvatarCache::clearAll()
{
    clear(ASSIST_KEY);
    for (const int charId : Constants::ALL_MAIN_CHAR_ID) {
        clear(charId);
    }
}

} // namespace vesk::common
