/*
 * Finds pack files in a directory and streams them, with optional faults for testing clients.
 * serve picks the fault for a path under the lock, then hands a copy to a PackBody, which reads
 * the file piece by piece as next is called. Later fault changes therefore do not touch a download
 * already started. versions scans the same directory by the same name pattern.
 */
#include "devserver/http/PackService.hpp"

#include <algorithm>
#include <fstream>
#include <regex>

namespace vesk::devserver {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::chrono::milliseconds kThrottleStep{50};

// Compiled once and shared by serve and versions, so both agree on what counts as a pack name.
const std::regex& packName()
{
    static const std::regex name("([0-9]{6,})\\.(pack|diff)");
    return name;
}

// The pack file as the fault makes it.
class PackBody final : public IBodyStream {
public:
    // truncateTo can only shorten: 100 on a 40-byte file leaves 40.
    PackBody(const std::filesystem::path& file, std::uint64_t size, const PackFault& fault)
        : in_(file, std::ios::binary), fault_(fault),
          body_(fault.truncateTo ? std::min(*fault.truncateTo, size) : size)
    {
    }

    // Counts truncation and trailing bytes but not cutAfter or stallAfter, so a cut or stalled
    // body ends short of its announced length.
    [[nodiscard]] std::uint64_t contentLength() const override { return body_ + fault_.trailing; }

    Step next(std::vector<char>& chunk, std::chrono::milliseconds& wait) override
    {
        // Stall and cut are tested before the end, so a limit equal to the full length still takes
        // effect. With equal limits the stall wins.
        if (fault_.stallAfter && sent_ >= *fault_.stallAfter) {
            return Step::Stall;
        }
        if (fault_.cutAfter && sent_ >= *fault_.cutAfter) {
            return Step::Cut;
        }
        // Under a throttle, data and waits alternate: paced_ is set by each piece and cleared by
        // the wait after it.
        if (fault_.throttle > 0 && paced_) {
            paced_ = false;
            wait = kThrottleStep;
            return Step::Wait;
        }
        const std::uint64_t total = contentLength();
        if (sent_ >= total) {
            return Step::End;
        }
        std::uint64_t size = std::min<std::uint64_t>(kChunk, total - sent_);
        for (const auto& limit : {fault_.stallAfter, fault_.cutAfter}) {
            if (limit) {
                // Stops the piece exactly at the limit. The subtraction cannot wrap, because the
                // checks above have returned once sent_ reaches a limit.
                size = std::min(size, *limit - sent_);
            }
        }
        if (fault_.throttle > 0) {
            // A step lasts 50 ms, so a second has 20 of them: 100000 bytes per second gives pieces
            // of 5000. At least 1 byte is sent, or the body would never advance.
            size = std::min<std::uint64_t>(size, std::max<std::uint64_t>(1, fault_.throttle / 20));
            paced_ = true;
        }
        fill(chunk, static_cast<std::size_t>(size));
        return Step::Data;
    }

private:
    void fill(std::vector<char>& chunk, std::size_t size)
    {
        // Zeros fill whatever the file does not supply, which is how the trailing bytes are made.
        chunk.assign(size, '\0');
        const std::uint64_t fromFile = sent_ < body_ ? std::min<std::uint64_t>(size, body_ - sent_) : 0;
        if (fromFile > 0) {
            in_.read(chunk.data(), static_cast<std::streamsize>(fromFile));
        }
        // The offset counts from the start of the whole body, so it is turned into a place in this
        // piece: offset 70000 with 65536 sent is index 4464.
        if (fault_.flipAt && *fault_.flipAt >= sent_ && *fault_.flipAt < sent_ + size) {
            chunk[static_cast<std::size_t>(*fault_.flipAt - sent_)] ^= 0x20;
        }
        sent_ += size;
    }

    std::ifstream in_;
    PackFault fault_;
    std::uint64_t body_;
    std::uint64_t sent_ = 0;
    bool paced_ = false;
};

} // namespace

PackService::PackService(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::optional<HttpResponse> PackService::serve(const HttpRequest& request)
{
    const std::string prefix = PREFIX;
    if (request.target.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    const std::string name = request.target.substr(prefix.size());
    const auto file = directory_ / name;
    std::error_code error;
    // The name must match before the disk is asked, and the pattern admits no slash, so the path
    // stays directly inside directory_.
    const bool exists = std::regex_match(name, packName()) && std::filesystem::is_regular_file(file, error);
    PackFault fault;
    {
        const std::lock_guard lock(mutex_);
        const auto it = faults_.find(request.target);
        // Only packs on offer and faulted paths are counted, so that unknown names cost nothing.
        if (exists || it != faults_.end()) {
            ++counts_[request.target];
        }
        if (it != faults_.end()) {
            // Copied before the count drops, so a count of 2 affects exactly two requests and the
            // second one removes the entry.
            fault = it->second;
            if (it->second.count > 0 && --it->second.count == 0) {
                faults_.erase(it);
            }
        }
    }
    if (fault.status != 0) {
        return HttpResponse{fault.status, {}, "status injected"};
    }
    const auto size = exists ? std::filesystem::file_size(file, error) : 0;
    if (request.method != "GET" || !exists || error) {
        return HttpResponse{404, {}, "not found"};
    }
    HttpResponse response{200, {{"Content-Type", "application/octet-stream"}}, {}};
    response.stream = std::make_shared<PackBody>(file, size, fault);
    return response;
}

std::vector<PackVersion> PackService::versions() const
{
    std::map<std::uint32_t, PackVersion> byId;
    std::error_code error;
    // With an error code, a missing directory gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        const auto name = entry.path().filename().string();
        std::smatch match;
        if (!entry.is_regular_file() || !std::regex_match(name, match, packName())) {
            continue;
        }
        const auto number = std::stoull(match[1].str());
        // An id must fit 32 bits, so 4294967296 is left out rather than cut down to 0.
        if (number > 0xFFFFFFFFULL) {
            continue;
        }
        const auto id = static_cast<std::uint32_t>(number);
        // A .pack and a .diff with one number share this entry, each filling its own size. The
        // map's key order makes the list oldest first.
        auto& version = byId[id];
        version.id = id;
        (match[2] == "pack" ? version.full : version.diff) = entry.file_size();
    }
    std::vector<PackVersion> list;
    for (const auto& [id, version] : byId) {
        list.push_back(version);
    }
    return list;
}

void PackService::setFault(const std::string& path, PackFault fault)
{
    const std::lock_guard lock(mutex_);
    faults_[path] = fault;
}

void PackService::reset()
{
    const std::lock_guard lock(mutex_);
    faults_.clear();
    counts_.clear();
}

int PackService::requestCount(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    const auto found = counts_.find(path);
    return found == counts_.end() ? 0 : found->second;
}

} // namespace vesk::devserver
