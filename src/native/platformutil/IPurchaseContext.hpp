#pragma once
// The platform extension's "purchase" context: the store's in-app billing. Its reports go to the
// status queue under kContextName. Only the interface exists here; tests script it.

#include <optional>
#include <string>
#include <vector>

namespace vesk::native {

struct PurchaseDetail {
    std::string receipt;
    std::string payload;
};

class IPurchaseContext {
public:
    static constexpr const char* kContextName = "purchase";

    virtual ~IPurchaseContext() = default;

    [[nodiscard]] virtual std::optional<int> init(const std::string& key) = 0;
    // iOS form: the product id only.
    [[nodiscard]] virtual std::optional<int> purchase(const std::string& productId) = 0;
    // Android form: the product id, the item type ("inapp") and a developer payload.
    [[nodiscard]] virtual std::optional<int>
    purchase(const std::string& productId, const std::string& itemType, const std::string& payload) = 0;
    [[nodiscard]] virtual std::optional<int> consume(const std::string& productId) = 0;
    [[nodiscard]] virtual std::optional<int> restore(const std::vector<std::string>& productIds) = 0;
    [[nodiscard]] virtual std::vector<PurchaseDetail>
    getPurchaseDetails(const std::vector<std::string>& productIds) = 0;
};

} // namespace vesk::native
