#pragma once
// The world of the title and sign-up tests: the control world (stage, fake players, recording
// sounds) with an installed pop-up manager, the hub over a scriptable channel with the
// configuration loaded, and helpers that find and answer the pop-ups.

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

    // The top pop-up of that type, or null.
    template <class T>
    T* topPopUp() const
    {
        const auto& children = manager->root()->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (auto* found = dynamic_cast<T*>(it->get())) {
                return found;
            }
        }
        return nullptr;
    }

    static common::testing::FakeControlPlayer& playerOf(const common::SspjBasedControl& control)
    {
        return *dynamic_cast<common::testing::FakeControlPlayer*>(control.animePlayer());
    }

    // Plays a pop-up's opening so its content shows.
    static void open(common::PopUpDialogBase& dialog)
    {
        dialog.validate();
        playerOf(dialog).finish();
    }

    // The message of the top OK dialog, "" when none.
    [[nodiscard]] std::string okMessage() const
    {
        auto* dialog = topPopUp<common::OkDialog>();
        if (dialog == nullptr) {
            return {};
        }
        open(*dialog);
        const auto* field = dynamic_cast<engine::TextField*>(dialog->messageField().get());
        return field != nullptr ? field->text() : std::string();
    }

    // Taps a part of a pop-up and plays its closing to the end.
    static void answer(common::PopUpDialogBase& dialog, const std::string& part)
    {
        open(dialog);
        auto& player = playerOf(dialog);
        player.tap(part);
        player.finish();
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
