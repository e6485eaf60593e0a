#pragma once
// The registry of all protocol classes: each bound to its alias "vesk.data." + name both ways,
// and found by alias, name or number.

#include "vesk/data/ClassInfo.hpp"

#include <span>
#include <string_view>

namespace vesk::data {

class RegisterClass {
public:
    RegisterClass() = delete;

    // Builds the lookup tables; idempotent, and done on first lookup anyway.
    static void registerClasses();
    [[nodiscard]] static const ClassInfo* byAlias(std::string_view alias);
    [[nodiscard]] static const ClassInfo* byName(std::string_view name);
    [[nodiscard]] static const ClassInfo* byCmd(int cmd);
    [[nodiscard]] static std::span<const ClassInfo* const> all();
};

// The channel's error replies: exactly 990101, 990201 and 999001 (990401 is an ordinary reply).
[[nodiscard]] bool isErrorResponse(int cmd);

} // namespace vesk::data
