/*
 * Keeps at most one banner per position in a map that starts from the game data and can be edited
 * afterwards. Edits and lookups take the same mutex, and lookups hand out copies, so no caller
 * keeps a reference into the map.
 */
#include "devserver/game/BannerBoard.hpp"

#include <stdexcept>
#include <string>

namespace vesk::devserver {

BannerBoard::BannerBoard(const std::vector<BannerDef>& banners)
{
    for (const auto& banner : banners) {
        banners_.try_emplace(banner.position, banner);
    }
}

void BannerBoard::set(const BannerDef& banner)
{
    const std::lock_guard lock(mutex_);
    banners_.insert_or_assign(banner.position, banner);
}

void BannerBoard::unset(std::int64_t position)
{
    const std::lock_guard lock(mutex_);
    banners_.erase(position);
}

void BannerBoard::emptyLink(std::int64_t position)
{
    const std::lock_guard lock(mutex_);
    existing(position).link.clear();
}

void BannerBoard::emptyPicture(std::int64_t position)
{
    const std::lock_guard lock(mutex_);
    existing(position).imgFileName.clear();
}

std::optional<BannerDef> BannerBoard::at(std::int64_t position) const
{
    const std::lock_guard lock(mutex_);
    const auto it = banners_.find(position);
    return it == banners_.end() ? std::nullopt : std::optional(it->second);
}

// Call with mutex_ already held: it does not lock, and locking again would be undefined on a
// std::mutex. Use the reference only while that lock lasts.
BannerDef& BannerBoard::existing(std::int64_t position)
{
    const auto it = banners_.find(position);
    if (it == banners_.end()) {
        throw std::invalid_argument("no banner at position " + std::to_string(position));
    }
    return it->second;
}

} // namespace vesk::devserver
