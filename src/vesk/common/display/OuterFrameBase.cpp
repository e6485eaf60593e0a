/*
 * Finds the root frame by walking up the parents, then by looking through the stage's direct
 * children, and passes marquee requests to it. The virtual methods defined here do nothing, so a
 * frame overrides just those it supports.
 */
#include "vesk/common/display/OuterFrameBase.hpp"

#include "engine/display/Stage.hpp"

namespace vesk::common {

std::shared_ptr<OuterFrameBase> OuterFrameBase::findInstance(const engine::DisplayObject* obj)
{
    if (obj == nullptr || !obj->parent()) {
        return nullptr;
    }
    // The walk starts at the parent, so an object that is itself a root frame does not find itself
    // this way.
    for (auto node = obj->parent(); node; node = node->parent()) {
        if (auto frame = std::dynamic_pointer_cast<OuterFrameBase>(node)) {
            return frame;
        }
    }
    const engine::Stage* stage = obj->stage();
    if (stage == nullptr) {
        return nullptr;
    }
    for (const auto& child : stage->children()) {
        if (auto frame = std::dynamic_pointer_cast<OuterFrameBase>(child)) {
            return frame;
        }
    }
    return nullptr;
}

void OuterFrameBase::requestMarquee(const engine::DisplayObject* obj, std::uint32_t positionId)
{
    if (const auto frame = findInstance(obj)) {
        frame->requestMarquee(positionId);
    }
}

void OuterFrameBase::navigateToUrn(const std::string&, const std::optional<std::string>&) {}

void OuterFrameBase::initMarqueeListMap(const std::shared_ptr<const data::CmdGetMarqueeListResp>&) {}

void OuterFrameBase::requestMarquee(std::uint32_t) {}

} // namespace vesk::common
