#pragma once
// The dialogs' test helpers: an empty asset layer and taps at the centre of a display object
// through the stage.

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/IAssets.hpp"

#include "support/FakeAssets.hpp"

#include "engine/display/Stage.hpp"

namespace vesk::common::testing {

// An asset layer with no files: no projects, and the buttons keep the theme's skin.
inline std::shared_ptr<IAssets> emptyAssets()
{
    return std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
}

// A touch that begins and ends at the centre of the object, in stage space.
inline void tapCentre(engine::Stage& stage, const engine::DisplayObject& object)
{
    const engine::Rectangle area = object.boundsIn(nullptr);
    const engine::Point centre{area.x + area.width / 2, area.y + area.height / 2};
    stage.touchAt(7, engine::TouchPhase::Began, centre);
    stage.touchAt(7, engine::TouchPhase::Ended, centre);
}

} // namespace vesk::common::testing
