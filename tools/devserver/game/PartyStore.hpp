#pragma once
// A player's party of five in slot order, her friends, the assists last offered to her and her
// banner taps, in the devserver's database.

#include "devserver/db/Database.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesk::devserver {

class PlayerStore;

// An offered assist: the other player and the character that player lends.
struct AssistOffer {
    std::int64_t playerId = 0;
    std::int64_t characterId = 0;
    bool operator==(const AssistOffer&) const = default;
};

class PartyStore {
public:
    static constexpr std::size_t PARTY_SIZE = 5;

    explicit PartyStore(Database& db) : db_(db) {}

    // Character ids by slot, slot 0 first.
    [[nodiscard]] std::vector<std::int64_t> party(std::int64_t playerId);
    // Swaps the slots of two characters of the party, in one transaction.
    void swap(std::int64_t playerId, std::int64_t first, std::int64_t second);

    // Her friends in the order they became friends.
    [[nodiscard]] std::vector<std::int64_t> friends(std::int64_t playerId);
    // Started players other than her and her friends, by id.
    [[nodiscard]] std::vector<std::int64_t> strangers(std::int64_t playerId);
    // Replaces the offered assists, in one transaction.
    void offerAssists(std::int64_t playerId, const std::vector<AssistOffer>& offers);
    [[nodiscard]] std::vector<AssistOffer> assistOffers(std::int64_t playerId);

    void recordBannerTap(std::int64_t playerId, std::int64_t nowMs);
    [[nodiscard]] std::int64_t bannerTaps(std::int64_t playerId);

    // Each seeded player's "friends" (UIIDs of seeded players), befriended both ways; friends
    // already made stay.
    void seed(const std::string& json, PlayerStore& players);

private:
    void befriend(std::int64_t playerId, std::int64_t friendId);
    Database& db_;
};

} // namespace vesk::devserver
