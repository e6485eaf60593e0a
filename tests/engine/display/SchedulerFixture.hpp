#pragma once
// A scheduler driven by a hand-stepped frame loop at 60 frames per second, as in the running app.

#include "engine/app/FrameLoop.hpp"
#include "engine/display/Juggler.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {

class SchedulerFixture : public ::testing::Test {
protected:
    FrameLoop loop_{{.frameRate = 60.0}};
    Juggler juggler_;
    Subscription frame_ = loop_.addFrameListener([this](double dt) { juggler_.advanceTime(dt); });
};

} // namespace vesk::engine
