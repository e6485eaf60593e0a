#pragma once
// The fixture of the quest road's screen tests in the running client: a new player booted into
// the game, the active screen and the pop-ups looked up by type, and frames stepped by count.

#include "e2e/road/RoadTest.hpp"

#include "vesk/OuterFrame.hpp"

#include "engine/ui/PopUpManager.hpp"

#include <memory>
#include <string>

namespace vesk::quest::testing {

class QuestScreenTest : public e2e::RoadTest {
protected:
    using RoadTest::RoadTest;

    // Boots into the game as a new player who signs up.
    std::unique_ptr<e2e::HeadlessClient> enterGame() const
    {
        auto client = startClient();
        EXPECT_TRUE(reachTitle(*client)) << why(*client);
        EXPECT_EQ(tapIntoTheGame(*client), true) << why(*client);
        return client;
    }
    template <typename Screen>
    [[nodiscard]] static std::shared_ptr<Screen> active(const e2e::HeadlessClient& client)
    {
        return std::dynamic_pointer_cast<Screen>(client.frame()->screenNavigator().activeScreen());
    }
    template <typename Shown>
    [[nodiscard]] static std::shared_ptr<Shown> popUp(const e2e::HeadlessClient& client)
    {
        for (const auto& child : client.popUps().root()->children()) {
            if (auto shown = std::dynamic_pointer_cast<Shown>(child)) {
                return shown;
            }
        }
        return nullptr;
    }
    static void steps(e2e::HeadlessClient& client, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            client.step();
        }
    }
};

} // namespace vesk::quest::testing
