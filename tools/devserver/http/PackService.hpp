#pragma once
// Serves the resource packs of a content output directory: GET /respack/NNNNNN.pack and .diff
// (six or more digits; no other name maps to a file), streamed with their Content-Length, a
// request counter per path, and faults per path that tests set in process or through the admin
// endpoint.

#include "devserver/net/Server.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vesk::devserver {

// What a pack's answer does wrong; every field left at its default does nothing.
struct PackFault {
    // Answer with this status (404, 500, 503, ...) and no pack.
    int status = 0;
    // Send this many bytes of the body, then close the connection.
    std::optional<std::uint64_t> cutAfter;
    // Send only the first bytes, with a Content-Length that matches them.
    std::optional<std::uint64_t> truncateTo;
    // Bytes after the pack, counted in the Content-Length.
    std::uint64_t trailing = 0;
    // Flip the byte at this offset.
    std::optional<std::uint64_t> flipAt;
    // Send this many bytes, then nothing until the client leaves.
    std::optional<std::uint64_t> stallAfter;
    // Bytes per second; 0 for full speed.
    std::uint64_t throttle = 0;
    // Requests the fault applies to; 0 for every one until cleared.
    int count = 0;
};

// One resource version on offer, as the configuration lists it; a size of 0 means no such file.
struct PackVersion {
    std::uint32_t id = 0;
    std::uint64_t full = 0;
    std::uint64_t diff = 0;
};

class PackService {
public:
    static constexpr const char* PREFIX = "/respack/";

    explicit PackService(std::filesystem::path directory);

    // Nothing when the request is not below PREFIX.
    [[nodiscard]] std::optional<HttpResponse> serve(const HttpRequest& request);

    // The versions of the directory's packs, oldest first.
    [[nodiscard]] std::vector<PackVersion> versions() const;

    // Faults per URL path ("/respack/000003.pack").
    void setFault(const std::string& path, PackFault fault);
    void reset();
    [[nodiscard]] int requestCount(const std::string& path);

private:
    std::filesystem::path directory_;
    std::mutex mutex_;
    std::map<std::string, PackFault> faults_;
    std::map<std::string, int> counts_;
};

} // namespace vesk::devserver
