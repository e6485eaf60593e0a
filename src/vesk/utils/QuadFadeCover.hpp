#pragma once
// The fade's cover on the display list: a black quad over the stage's current content bounds,
// added on top of everything.

#include "vesk/utils/GameUtil.hpp"
#include "vesk/utils/IFadeCover.hpp"

#include <memory>

namespace vesk::engine {
class DisplayObjectContainer;
class Quad;
} // namespace vesk::engine

namespace vesk::utils {

class QuadFadeCover : public IFadeCover {
public:
    explicit QuadFadeCover(engine::DisplayObjectContainer& stage);

    [[nodiscard]] double alpha() const override;
    void setAlpha(double alpha) override;
    void removeFromStage() override;
    [[nodiscard]] const std::shared_ptr<engine::Quad>& quad() const { return quad_; }

    // The fade services over a stage and its scheduler, both of which must outlive every fade.
    [[nodiscard]] static FadeServices servicesFor(std::shared_ptr<engine::DisplayObjectContainer> stage,
                                                  engine::Juggler& juggler);

private:
    std::shared_ptr<engine::Quad> quad_;
};

} // namespace vesk::utils
