// The puzzle's pieces drawn headless from the sample bundle as the content builder makes it: the
// six colours looping, a sphere turned with its body at four angles, a chained one and one in the
// fever look, the four special kinds (one on a turned body, still upright), and a curved trail
// under them, kept as a golden picture.

#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"

#include "engine/display/Touch.hpp"
#include "engine/physics/PhysicsSpace.hpp"

#include "BattlePicture.hpp"
#include "support/GoldenImage.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::content {
namespace {

using namespace chainbattle;

class BattleSpheresPictureTest : public testing::BattlePicture {
protected:
    // Places the sphere's body as the board does and shows the view on the layer.
    template <class S>
    std::shared_ptr<S> shown(std::shared_ptr<S> sphere, float x, float y, float rotation = 0)
    {
        space.setPosition(sphere->physicalBody(), {x, y});
        space.setRotation(sphere->physicalBody(), rotation);
        space.add(sphere->physicalBody());
        sphere->update();
        layer->addChild(sphere);
        return sphere;
    }

    engine::PhysicsSpace space;
    std::shared_ptr<engine::DisplayObjectContainer> layer =
        std::make_shared<engine::DisplayObjectContainer>();
};

TEST_F(BattleSpheresPictureTest, EverySphereKindAndACurvedTrail)
{
    stage->setColor(0x182838);
    const auto canvas = TouchCanvas::create(bundle);
    canvas->setY(100);
    stage->addChild(canvas);
    layer->setY(100);
    stage->addChild(layer);

    for (int id = 1; id <= ColorSphereType::NUM_TYPES; ++id) {
        const auto& colour = *ColorSphereType::fromId(id);
        shown(std::make_shared<NormalSphere>(bundle, colour, space), 70 + 100.0f * static_cast<float>(id - 1),
              80)
            ->inEffect();
    }
    for (int turn = 0; turn < 4; ++turn) {
        shown(std::make_shared<NormalSphere>(bundle, ColorSphereType::Red, space),
              70 + 100.0f * static_cast<float>(turn), 210,
              static_cast<float>(turn) * static_cast<float>(M_PI) / 4)
            ->inEffect();
    }
    shown(std::make_shared<NormalSphere>(bundle, ColorSphereType::Blue, space), 470, 210)->chainEffect();
    shown(std::make_shared<NormalSphere>(bundle, ColorSphereType::Green, space), 570, 210)->inFeverEffect();
    for (int id = 1; id <= SpecialSphereType::NUM_TYPES; ++id) {
        const auto& kind = *SpecialSphereType::fromId(id);
        shown(std::make_shared<SpecialSphere>(bundle, kind, space), 85 + 156.0f * static_cast<float>(id - 1),
              360, id == 4 ? 1.0f : 0.0f)
            ->inEffect();
    }

    // A drag that swings across the board below them.
    engine::Touch finger(1);
    for (int i = 0; i <= 60; ++i) {
        const float x = 40 + 9.5f * static_cast<float>(i);
        finger.setPhase(i == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved);
        finger.moveTo({x, 100 + 650 + 140 * std::sin(x / 90)});
        canvas->setTouch(finger);
    }
    frames(40);
    EXPECT_FALSE(canvas->isOverlong());
    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "chainbattle/spheres.png",
                                       "vesk_battle_spheres");
    stage->removeChildren(true);
}

} // namespace
} // namespace vesk::content
