#pragma once
// The device id as UID text: 36 characters, the 16 bytes as upper-case hexadecimal pairs in order
// with "-" after the 8th, 12th, 16th and 20th digit.

#include "native/nativeutil/ws/WsWire.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vesk::net {

struct UidText {
    UidText() = delete;

    static constexpr std::size_t LENGTH = 36;

    [[nodiscard]] static std::string format(const native::ws::Uiid& uiid);
    // The 16 bytes of text in exactly that form (digits 0-9 and A-F only), or none.
    [[nodiscard]] static std::optional<native::ws::Uiid> parse(std::string_view text);
};

} // namespace vesk::net
