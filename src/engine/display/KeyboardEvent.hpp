#pragma once
// "keyDown" / "keyUp" on the stage with the key code.

#include "engine/display/Event.hpp"

#include <cstdint>

namespace vesk::engine {

class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    // Key codes; letters are their upper-case character codes, digits theirs.
    static constexpr std::uint32_t BACK = 16777238;
    static constexpr std::uint32_t ENTER = 13;
    static constexpr std::uint32_t SPACE = 32;

    KeyboardEvent(const char* type, std::uint32_t keyCode) : Event(type), keyCode_(keyCode) {}

    [[nodiscard]] std::uint32_t keyCode() const { return keyCode_; }

private:
    std::uint32_t keyCode_;
};

} // namespace vesk::engine
