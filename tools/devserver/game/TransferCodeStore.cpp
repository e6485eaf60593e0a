/*
 * Issues, looks up and redeems transfer codes through the transfer_codes table. Each operation
 * works with the SHA-256 of the code, so the readable text leaves only as the result of issue.
 * find only reads, while redeem checks for itself that the code is unused and then rebinds the
 * player.
 */
#include "devserver/game/TransferCodeStore.hpp"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <span>

namespace vesk::devserver {
namespace {

// Folds a to z to upper case first, so "abcd" and "ABCD" give one digest. Other characters count
// as typed, spaces included.
std::vector<std::uint8_t> hashOf(std::string_view code)
{
    std::string canonical(code);
    for (auto& c : canonical) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_Digest(canonical.data(), canonical.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw engine::Error("SHA-256 failed");
    }
    digest.resize(size);
    return digest;
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop resumes
// after the bytes already filled.
void fillRandom(std::span<std::uint8_t> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw engine::Error("no random source for a transfer code");
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string drawCode()
{
    static_assert(TransferCodeStore::ALPHABET.size() == 32, "one symbol per 5 bits, without bias");
    std::array<std::uint8_t, TransferCodeStore::LENGTH> bytes{};
    fillRandom(bytes);
    std::string code;
    for (const auto b : bytes) {
        // Each symbol stands for exactly 8 of the 256 byte values. Byte 231 & 31 is 7, the letter
        // H.
        code += TransferCodeStore::ALPHABET[b & 31];
    }
    return code;
}

} // namespace

std::string TransferCodeStore::issue(std::int64_t playerId, const std::string& data, std::int64_t nowMs)
{
    for (;;) {
        const auto code = drawCode();
        const auto hash = hashOf(code);
        bool taken = false;
        db_.transaction([&] {
            taken = !db_.query("SELECT 1 FROM transfer_codes WHERE hash = ?", {hash}).empty();
            // Leaving before the DELETE keeps the player's earlier code while another one is
            // drawn.
            if (taken) {
                return;
            }
            // Used rows stay, so find can still report them and their hashes are not issued again.
            db_.exec("DELETE FROM transfer_codes WHERE player_id = ? AND used_ms IS NULL", {playerId});
            db_.exec("INSERT INTO transfer_codes(hash, player_id, data, issued_ms, expires_ms) "
                     "VALUES(?, ?, ?, ?, ?)",
                     {hash, playerId, data, nowMs, nowMs + LIFETIME_MS});
        });
        if (!taken) {
            return code;
        }
    }
}

// Expired and used codes are returned too, with both facts for the caller to judge.
std::optional<TransferCode> TransferCodeStore::find(std::string_view code)
{
    const auto rows = db_.query(
        "SELECT player_id, data, expires_ms, used_ms FROM transfer_codes WHERE hash = ?", {hashOf(code)});
    if (rows.empty()) {
        return std::nullopt;
    }
    const auto& r = rows.front();
    TransferCode found;
    found.playerId = std::get<std::int64_t>(r[0]);
    found.data = std::get<std::string>(r[1]);
    found.expiresMs = std::get<std::int64_t>(r[2]);
    found.used = !std::holds_alternative<std::nullptr_t>(r[3]);
    return found;
}

bool TransferCodeStore::redeem(std::string_view code, const std::string& uiid, std::int64_t platform,
                               std::int64_t nowMs)
{
    bool redeemed = false;
    db_.transaction([&] {
        const auto hash = hashOf(code);
        // Testing inside the transaction makes a second redeem of the same code find no row and
        // change nothing.
        const auto rows =
            db_.query("SELECT player_id FROM transfer_codes WHERE hash = ? AND used_ms IS NULL", {hash});
        if (rows.empty()) {
            return;
        }
        db_.exec("UPDATE transfer_codes SET used_ms = ? WHERE hash = ?", {nowMs, hash});
        players_.rebind(std::get<std::int64_t>(rows.front()[0]), uiid, platform);
        redeemed = true;
    });
    return redeemed;
}

} // namespace vesk::devserver
