#pragma once
// What the assist page needs of the page that hosts it (the departure wizard): its project with the
// page's animes, the asset layer that finds POPUP, FRIEND_DETAIL and AVATAR, and the icon manager
// with the six character icons.

#include <memory>

namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer
namespace vesk::common {
class CharIconManager;
class IAssets;
} // namespace vesk::common

namespace vesk::quest {

class IAssistHost {
public:
    virtual ~IAssistHost() = default;

    [[nodiscard]] virtual std::shared_ptr<sspjplayer::Project> mainProject() const = 0;
    [[nodiscard]] virtual std::shared_ptr<common::IAssets> assets() const = 0;
    [[nodiscard]] virtual const common::CharIconManager& charIconManager() const = 0;
};

} // namespace vesk::quest
