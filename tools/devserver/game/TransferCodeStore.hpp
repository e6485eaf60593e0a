#pragma once
// Transfer codes: drawn from the OS random source, kept only as their SHA-256 with the data they
// carry, valid for 24 hours and used once; a new code revokes the player's unused ones.

#include "devserver/game/PlayerStore.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::devserver {

struct TransferCode {
    std::int64_t playerId = 0;
    std::string data;
    std::int64_t expiresMs = 0;
    bool used = false;
};

class TransferCodeStore {
public:
    static constexpr std::size_t LENGTH = 12;
    // 32 symbols without the look-alikes I, O, 0 and 1.
    static constexpr std::string_view ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr std::int64_t LIFETIME_MS = 24LL * 60 * 60 * 1000;

    TransferCodeStore(Database& db, PlayerStore& players) : db_(db), players_(players) {}

    // A fresh code for the player carrying `data`, in one transaction with the revocation.
    [[nodiscard]] std::string issue(std::int64_t playerId, const std::string& data, std::int64_t nowMs);
    // The code as typed; letters match in either case.
    [[nodiscard]] std::optional<TransferCode> find(std::string_view code);
    // In one transaction: the code is used up and the device bound to its player. False when the
    // code was used meanwhile.
    bool redeem(std::string_view code, const std::string& uiid, std::int64_t platform, std::int64_t nowMs);

private:
    Database& db_;
    PlayerStore& players_;
};

} // namespace vesk::devserver
