#pragma once
// The client id in the field "clientId" of the shared-object store "metrics".

#include "vesk/metrics/IClientIdStore.hpp"

#include <filesystem>

namespace vesk::metrics {

class SharedObjectClientIdStore : public IClientIdStore {
public:
    // The store's directory, the application's app-storage directory.
    explicit SharedObjectClientIdStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    [[nodiscard]] std::optional<std::string> readClientId() override;
    void writeClientId(const std::string& clientId) override;

    static constexpr const char* STORE_NAME = "metrics";
    static constexpr const char* FIELD = "clientId";

private:
    std::filesystem::path directory_;
};

} // namespace vesk::metrics
