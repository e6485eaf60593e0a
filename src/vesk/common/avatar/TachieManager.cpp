/*
 * Describes portraits from a character id without loading them. getProjectForHome() picks an
 * animation and label by character and passes them to getProject(), which derives the project id,
 * the file name and the loader options. The manager keeps no state, so calls may come in any
 * order.
 */
#include "vesk/common/avatar/TachieManager.hpp"

#include "vesk/common/display/Projects.hpp"

#include <cstdio>

namespace vesk::common {
namespace {

struct HomePortrait {
    const char* anime;
    const char* label;
};

HomePortrait homePortrait(int charId)
{
    switch (charId) {
    case 1:
    case 2:
    case 3:
        return {"joy_plaincloth", "S-joy_w"};
    case 4:
        return {"joy_plaincloth1", "S-joy_w"};
    case 5:
        return {"smile_plaincloth1", "S-smile_w"};
    case 6:
        return {"joy", "S-joy_w"};
    // An id outside 1 to 6 still gets a usable pair instead of an error.
    default:
        return {TachieManager::EASE_UNIFORM, "S-ease"};
    }
}

std::string twoDigits(int charId)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", charId);
    return text;
}

} // namespace

TachieManager& TachieManager::instance()
{
    static TachieManager manager;
    return manager;
}

TachieRef TachieManager::getProjectForHome(int charId) const
{
    const HomePortrait portrait = homePortrait(charId);
    return getProject(charId, portrait.anime, portrait.label);
}

TachieRef TachieManager::getProject(int charId, const std::string& animeName, const std::string& label) const
{
    // Two digits are a minimum width: 3 gives "03", 100 stays "100".
    const std::string nn = twoDigits(charId);
    TachieRef ref;
    ref.charId = charId;
    ref.animeName = animeName;
    ref.label = label;
    // Animations of one character share a file, so the name in the id tells their projects apart.
    ref.project.id = nn + "-" + animeName;
    ref.project.url = "common/tachie/ch" + nn + "/ch" + nn + ".ssaez";
    ref.project.loaderOptions = Projects::nativeOpts()->withTargetAnimes({animeName});
    return ref;
}

} // namespace vesk::common
