#pragma once
// The banners by position: those of the game data, changed at run time by the admin. Thread-safe.

#include "devserver/game/GameData.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vesk::devserver {

class BannerBoard {
public:
    // The first banner of a position wins.
    explicit BannerBoard(const std::vector<BannerDef>& banners);

    void set(const BannerDef& banner);
    void unset(std::int64_t position);
    // Raise when the position has no banner.
    void emptyLink(std::int64_t position);
    void emptyPicture(std::int64_t position);

    [[nodiscard]] std::optional<BannerDef> at(std::int64_t position) const;

private:
    BannerDef& existing(std::int64_t position);

    mutable std::mutex mutex_;
    std::map<std::int64_t, BannerDef> banners_;
};

} // namespace vesk::devserver
