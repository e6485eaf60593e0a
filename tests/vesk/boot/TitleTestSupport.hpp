#pragma once
// The world of the title and sign-up tests: the control world (stage, fake players, recording
// sounds) with an installed pop-up manager, the hub over a scriptable channel with the
// configuration loaded, and the pop-up helpers on its manager.

#include "PopUpDriving.hpp"
#include "vesk/HubStack.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"

#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/data/Messages.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

namespace vesk::boot::testing {

class TitleWorld : public common::testing::ControlTest {
public:
    TitleWorld()
    {
        engine::PopUpManager::install(manager);
        hub.loadConfig();
    }
    ~TitleWorld() override
    {
        manager->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
    }

    template <class T>
    T* topPopUp() const
    {
        return boot::testing::topPopUp<T>(*manager);
    }
    [[nodiscard]] std::string okMessage() const { return boot::testing::okMessage(*manager); }
    static common::testing::FakeControlPlayer& playerOf(const common::SspjBasedControl& control)
    {
        return boot::testing::playerOf(control);
    }
    static void open(common::PopUpDialogBase& dialog) { boot::testing::open(dialog); }
    static void answer(common::PopUpDialogBase& dialog, const std::string& part)
    {
        boot::testing::answer(dialog, part);
    }
    void closeOk() { answer(*topPopUp<common::OkDialog>(), "popup_ok_btn"); }

    // The handshake report of the native side.
    void handshake(const std::string& result)
    {
        hub.ws().report("HANDSHAKE_SEND");
        if (result == "HANDSHAKE_ERROR") {
            hub.ws().report("HANDSHAKE_ERROR");
        } else {
            hub.ws().report("HANDSHAKE_PLAYER_ID", result);
        }
        hub.drain.drainPending();
    }
    void report(const std::string& code)
    {
        hub.ws().report(code);
        hub.drain.drainPending();
    }

    template <class T>
    [[nodiscard]] std::shared_ptr<T> lastSentAs() const
    {
        return std::dynamic_pointer_cast<T>(hub.lastSent());
    }

    std::shared_ptr<engine::PopUpManager> manager = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    vesk::testing::HubStack hub;
};

} // namespace vesk::boot::testing
