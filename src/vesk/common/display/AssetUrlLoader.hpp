#pragma once
// Fetches the bytes of an address that an asset may come from: "app:", "app-storage:" and
// "file:" locations inside the application's directories, and https on the configured server's
// host. Anything else is refused before anything is read, as an I/O failure. Answers come from a later timer
// step or the HTTP client's completion, never within the call.

#include "vesk/common/display/AssetServices.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vesk::engine {
class HttpClient;
} // namespace vesk::engine

namespace vesk::common {

class AssetUrlLoader {
public:
    struct Places {
        std::filesystem::path application;
        std::filesystem::path storage;
        // The game server's host name; empty refuses every https address.
        std::string serverHost;
    };
    using SetTimeout = std::function<void(std::function<void()>, double)>;

    // A null client refuses https addresses.
    AssetUrlLoader(Places places, engine::HttpClient* http, SetTimeout setTimeout);

    // The file of an allowed local address, or nothing.
    [[nodiscard]] std::optional<std::filesystem::path> localFile(const std::string& url) const;
    // True for an https address on the server's host.
    [[nodiscard]] bool allowedRemote(const std::string& url) const;
    void load(const std::string& url, std::function<void(UrlLoadResult)> done) const;

private:
    [[nodiscard]] bool inside(const std::filesystem::path& file) const;

    Places places_;
    engine::HttpClient* http_;
    SetTimeout setTimeout_;
};

} // namespace vesk::common
