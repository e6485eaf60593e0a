#pragma once
// A stand-in for a screen whose own code comes later: it shows its id and the text form of the
// hand-over record it found, reads or keeps the slot as the real screen will, asks for its own
// marquee positions, and offers one button per event by which the real screen leaves.

#include "vesk/common/display/IGameScreen.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Component.hpp"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class Label;
} // namespace vesk::engine

namespace vesk::placeholder {

class PlaceholderScreen : public engine::Component, public common::IGameScreen {
public:
    // What the screen does with the hand-over slot when it opens.
    enum class Slot { Ignore, Read, ReadAndClear };

    struct Leave {
        std::string event;
        // Puts the record for the next screen in the slot, just before the event.
        std::function<void(PlaceholderScreen& screen)> prepare;
        // The preparation dispatches the event itself, later (after a reply).
        bool deferred = false;
    };

    struct Spec {
        std::string id;
        Slot slot = Slot::ReadAndClear;
        std::vector<Leave> leaves;
        // Asked for when the screen opens.
        std::vector<std::uint32_t> marquees;
    };

    // More leaving events than this are laid out in two columns.
    static constexpr std::size_t MAX_SINGLE_COLUMN = 6;

    explicit PlaceholderScreen(Spec spec);

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }

    [[nodiscard]] const std::string& id() const { return spec_.id; }
    // The text form of the record found in the slot when the screen opened ("none" for none).
    [[nodiscard]] const std::string& received() const { return received_; }
    // The record found in the slot when the screen opened.
    [[nodiscard]] const std::any& found() const { return found_; }
    // The button of a leaving event; null for an event the screen does not have.
    [[nodiscard]] std::shared_ptr<engine::Button> button(const std::string& event) const;
    // Runs the leaving event as its button does (false when disabled or unknown).
    bool leave(const std::string& event);

    void dispose() override;

    // The text form of a hand-over slot.
    [[nodiscard]] static std::string describe(const std::any& parameter);

protected:
    void initialize() override;
    // Runs after the slot was read and the buttons made.
    virtual void opened() {}
    void setDetail(const std::string& text);
    [[nodiscard]] common::ScreenArgs& args() { return *args_; }

private:
    Spec spec_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::string received_ = "none";
    std::any found_;
    std::shared_ptr<engine::Label> detail_;
    std::map<std::string, std::shared_ptr<engine::Button>> buttons_;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::placeholder
