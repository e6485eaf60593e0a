#pragma once
// The root frame as screens and dialogs see it: found from any display object, it jumps by URN,
// shows the marquee texts of a position, goes back to the title and gives the common frame and
// the navigator.

#include "vesk/common/display/IModule.hpp"

#include "engine/ui/LayoutGroup.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vesk::data {
class CmdGetMarqueeListResp;
} // namespace vesk::data
namespace vesk {
class VeskScreenNavigator;
} // namespace vesk

namespace vesk::common {

class CommonUIFrame;

class OuterFrameBase : public engine::LayoutGroup, public IModule {
public:
    // The first parent of the object that is a root frame, else the first among the stage's
    // children; null when the object is null, has no parent, or none is found.
    [[nodiscard]] static std::shared_ptr<OuterFrameBase> findInstance(const engine::DisplayObject* obj);
    // Asks the root frame found from the object to show that position's texts; nothing without one.
    static void requestMarquee(const engine::DisplayObject* obj, std::uint32_t positionId);

    virtual void navigateToUrn(const std::string& urn,
                               const std::optional<std::string>& affiliationCode = std::nullopt);
    virtual void returnToTitle() {}
    virtual void initMarqueeListMap(const std::shared_ptr<const data::CmdGetMarqueeListResp>& res);
    virtual void requestMarquee(std::uint32_t positionId);

    // Null until the first end of the boot sequence.
    [[nodiscard]] virtual std::shared_ptr<CommonUIFrame> ui() const = 0;
    [[nodiscard]] virtual VeskScreenNavigator& screenNavigator() = 0;
};

} // namespace vesk::common
