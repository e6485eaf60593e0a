#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::screenparam {

ScreenJumpParam::ScreenJumpParam(std::string urn, const std::optional<std::string>& prevScreen)
    : urn_(std::move(urn))
{
    if (urn_.empty()) {
        throw engine::ArgumentError("empty URN");
    }
    if (prevScreen && !prevScreen->empty()) {
        prevScreen_ = prevScreen;
    }
}

ScreenJumpParam ScreenJumpParam::buildForQuestArea(int areaId, const std::optional<std::string>& prevScreen)
{
    return ScreenJumpParam("urn:quest:area:" + std::to_string(areaId), prevScreen);
}

ScreenJumpParam ScreenJumpParam::buildForStoryCategory(int category)
{
    switch (category) {
    case 1:
        return ScreenJumpParam("urn:adv:main");
    case 2:
        return ScreenJumpParam("urn:adv:special");
    case 3:
        return ScreenJumpParam("urn:adv:cloths");
    case 4:
        return ScreenJumpParam("urn:adv:card");
    default:
        throw engine::ArgumentError("Unknown story category: " + std::to_string(category));
    }
}

bool ScreenJumpParam::isValidUrn(const std::optional<std::string_view>& text)
{
    return text && text->starts_with("urn:");
}

} // namespace vesk::screenparam
