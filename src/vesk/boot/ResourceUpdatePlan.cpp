/*
 * Compares the local resource version with the listed ids and answers with an empty plan, one full
 * pack, a list of diffs or an error. The list is taken as ascending without being sorted: its
 * first id counts as the oldest and its last as the latest.
 */
#include "vesk/boot/ResourceUpdatePlan.hpp"

#include <charconv>

namespace vesk::boot {
namespace {

constexpr long long MAX_VERSION_ID = 999'999'999'999LL;

// A whole number of 0 or more, digits only.
std::optional<long long> parseId(const std::string& text)
{
    // MAX_VERSION_ID has twelve digits, so a longer text is turned down before parsing.
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0 || value > MAX_VERSION_ID) {
        return std::nullopt;
    }
    return value;
}

ResourceUpdatePlan failure(const char* message)
{
    ResourceUpdatePlan plan;
    plan.kind = ResourceUpdatePlan::Kind::ConfigurationError;
    plan.error = message;
    return plan;
}

} // namespace

std::string ResourceUpdatePlan::versionPath(long long id)
{
    // 42 becomes "000042"; an id of six or more digits, such as 1234567, keeps its length.
    std::string digits = std::to_string(id);
    if (digits.size() < 6) {
        digits.insert(0, 6 - digits.size(), '0');
    }
    return digits;
}

ResourceUpdatePlan ResourceUpdatePlan::decide(int localVersion, const std::vector<std::string>& listedIds,
                                              const std::optional<std::string>& baseUrl)
{
    if (listedIds.empty()) {
        return failure(MESSAGE_NO_VERSIONS);
    }
    std::vector<long long> ids;
    ids.reserve(listedIds.size());
    for (const auto& text : listedIds) {
        const auto id = parseId(text);
        if (!id) {
            // One unreadable id fails the whole plan, even when the others are good.
            return failure(MESSAGE_BAD_VERSION);
        }
        ids.push_back(*id);
    }
    const long long latest = ids.back();
    // Checked before the base address, so an up-to-date install does not need one.
    if (localVersion == latest) {
        return {};
    }
    if (!baseUrl || baseUrl->empty()) {
        return failure(MESSAGE_NO_BASE);
    }
    ResourceUpdatePlan plan;
    // A version above the latest cannot be diffed back down: it takes the full pack too.
    if (localVersion < 0 || localVersion < ids.front() || localVersion > latest) {
        plan.kind = Kind::FullPack;
        // With ids 3, 4 and 5 and a local version of 2, this appends "000005.pack" to the base
        // address, which must bring its own trailing separator.
        plan.urls.push_back(*baseUrl + versionPath(latest) + ".pack");
        return plan;
    }
    plan.kind = Kind::Diffs;
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        plan.urls.push_back(*baseUrl + versionPath(ids[i]) + ".diff");
    }
    return plan;
}

} // namespace vesk::boot
