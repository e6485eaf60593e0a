#pragma once
// The argument of the purchase operations; each operation reads the fields it needs.

#include <optional>
#include <string>

namespace vesk::platform {

struct PurchaseParam {
    // The store's billing key (Android init).
    std::optional<std::string> key;
    std::optional<std::string> productId;
    // The developer payload that comes back inside the receipt (Android).
    std::optional<std::string> payload;
};

} // namespace vesk::platform
