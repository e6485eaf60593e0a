#pragma once
// An assist page's host over a stocked asset layer: the AREA_MAP_DETAIL project it holds as the
// main project, and an icon manager over the same layer.

#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/quest/display/IAssistHost.hpp"

#include <memory>

namespace vesk::quest::testing {

class StubAssistHost : public IAssistHost {
public:
    explicit StubAssistHost(std::shared_ptr<common::testing::StockedAssets> assets)
        : assets_(std::move(assets))
    {
    }
    [[nodiscard]] std::shared_ptr<sspjplayer::Project> mainProject() const override
    {
        return assets_->getProject(common::Projects::AREA_MAP_DETAIL().id);
    }
    [[nodiscard]] std::shared_ptr<common::IAssets> assets() const override { return assets_; }
    [[nodiscard]] const common::CharIconManager& charIconManager() const override { return icons_; }

private:
    std::shared_ptr<common::testing::StockedAssets> assets_;
    common::CharIconManager icons_{*assets_};
};

} // namespace vesk::quest::testing
