#pragma once
// The most entries each list of a request may hold. The game service checks them after decoding
// and before any handler runs, so that no request does more work than its caps allow.

#include "vesk/data/Message.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::devserver {

struct ListCap {
    int cmd = 0;
    std::string_view request;
    std::string_view list;
    std::size_t most = 0;
    // The entries of that list in a request of that class; 0 when absent.
    std::size_t (*entries)(const data::Message&) = nullptr;
};

// Every capped list of every request.
[[nodiscard]] const std::vector<ListCap>& listCaps();
// The cap of a list by its name ("itemIds"); 0 for a name without one.
[[nodiscard]] std::size_t mostEntries(std::string_view list);

// Why the request is refused ("itemIds holds 300 entries, more than 256"); nothing when every
// list is within its cap.
[[nodiscard]] std::optional<std::string> overListCap(const data::Message& request);

} // namespace vesk::devserver
