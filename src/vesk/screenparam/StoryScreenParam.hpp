#pragma once
// What the story list gets back from the story player: its return link as a jump and the
// stories that the ended story unlocked.

#include "vesk/screenparam/ScreenJumpParam.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace vesk::data {
class CmddHomeStoryPopup;
} // namespace vesk::data

namespace vesk::screenparam {

struct StoryScreenParam {
    std::optional<ScreenJumpParam> screenJump;
    std::optional<std::vector<std::shared_ptr<data::CmddHomeStoryPopup>>> popUpInfos;
};

} // namespace vesk::screenparam
