#pragma once
// Where the installation's analytics client id is kept: the field "clientId" of the local
// shared-object store "metrics". Either operation throws when the store cannot be used.

#include <optional>
#include <string>

namespace vesk::metrics {

class IClientIdStore {
public:
    virtual ~IClientIdStore() = default;
    [[nodiscard]] virtual std::optional<std::string> readClientId() = 0;
    // Stores the id and flushes the store.
    virtual void writeClientId(const std::string& clientId) = 0;
};

} // namespace vesk::metrics
