#pragma once
// The world of the control tests: a stage with a pop-up manager, a scheduler, fake players, image
// controls named by their file and a recording sound backend with the decide and cancel sounds
// registered.

#include "FakeControlPlayer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/common/utils/SoundManager.hpp"

#include <gtest/gtest.h>

namespace vesk::common::testing {

class ControlTest : public ::testing::Test {
protected:
    ControlTest()
    {
        SspjBasedControl::installServices({&juggler,
                                           [this](const auto& /*project*/) {
                                               auto player = std::make_shared<FakeControlPlayer>();
                                               players.push_back(player);
                                               return player;
                                           },
                                           [this] { return contextLost; },
                                           [this](const std::string& file) {
                                               auto image = std::make_shared<engine::Component>();
                                               image->setName(file);
                                               images.push_back(image);
                                               return image;
                                           }});
        auto& sounds = SoundManager::instance();
        sounds.removeAllAssets();
        sounds.setBackend(backend);
        sounds.addAssets(store);
    }
    ~ControlTest() override
    {
        popUps.removeAllPopUps(true);
        SoundManager::instance().removeAllAssets();
        SoundManager::instance().setBackend(nullptr);
        SspjBasedControl::installServices({});
    }

    // The sounds started since the last call.
    std::vector<std::string> takeSounds() { return takeSoundNames(*backend); }

    [[nodiscard]] FakeControlPlayer& lastPlayer() const { return *players.back(); }

    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    engine::PopUpManager popUps{stage, 640, 1136};
    std::vector<std::shared_ptr<FakeControlPlayer>> players;
    // The image controls made, named by their file.
    std::vector<std::shared_ptr<engine::Component>> images;
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<FakeSoundStore> store =
        std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001", "se_002", "se_009"});
    bool contextLost = false;
};

// Shows pop-ups the way callers do: modal, centred, and removed with disposal in their "closed"
// handler when the manager still holds them; records each result.
class PopUpTest : public ControlTest {
protected:
    void show(const std::shared_ptr<PopUpDialogBase>& dialog)
    {
        closedListeners.add(
            dialog->addEventListener(SspjBasedControl::CLOSED, [this, raw = dialog.get()](engine::Event&) {
                results.push_back(raw->result);
                if (popUps.isPopUp(*raw)) {
                    popUps.removePopUp(*raw, true);
                }
            }));
        popUps.addPopUp(dialog);
        dialog->validate();
    }

    std::vector<int> results;
    engine::ListenerGroup closedListeners;
};

} // namespace vesk::common::testing
