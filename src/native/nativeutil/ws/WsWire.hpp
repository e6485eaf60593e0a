#pragma once
// The game socket's wire format, shared by the client's transport and the devserver: the frame
// envelope of one message and the three handshake messages (see docs/formats.md).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk::native::ws {

inline constexpr std::uint8_t WIRE_VERSION = 1;
inline constexpr std::size_t UIID_SIZE = 16;
inline constexpr std::size_t NONCE_SIZE = 32;
inline constexpr std::size_t MAC_SIZE = 32;
inline constexpr std::size_t ENVELOPE_SIZE = 8;
inline constexpr std::size_t MAX_FRAME_SIZE = 16u * 1024u * 1024u;

using Uiid = std::array<std::uint8_t, UIID_SIZE>;
using Nonce = std::array<std::uint8_t, NONCE_SIZE>;
using Mac = std::array<std::uint8_t, MAC_SIZE>;
using Bytes = std::vector<std::uint8_t>;

// One message: the request's sequence number, the command number and the AMF3 body.
struct Frame {
    std::int32_t seq = 0;
    std::int32_t no = 0;
    Bytes body;
};

[[nodiscard]] Bytes encodeFrame(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body);
// Writes the frame over `out`, reusing its memory.
void encodeFrameInto(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body, Bytes& out);
// Nothing when the bytes are shorter than the envelope or longer than the cap.
[[nodiscard]] std::optional<Frame> decodeFrame(std::span<const std::uint8_t> bytes);
// decodeFrame over `out`, reusing the memory of its body; false (and `out` unchanged) for bytes
// decodeFrame refuses.
[[nodiscard]] bool decodeFrameInto(std::span<const std::uint8_t> bytes, Frame& out);

// Server hello: "VH", version, nonce.
[[nodiscard]] Bytes encodeHello(const Nonce& nonce);
[[nodiscard]] std::optional<Nonce> decodeHello(std::span<const std::uint8_t> bytes);

// Client answer: "VA", version, UIID, HMAC-SHA256(key, nonce || UIID).
struct Answer {
    Uiid uiid{};
    Mac mac{};
};
[[nodiscard]] Bytes encodeAnswer(const Answer& answer);
[[nodiscard]] std::optional<Answer> decodeAnswer(std::span<const std::uint8_t> bytes);
[[nodiscard]] Mac handshakeMac(std::span<const std::uint8_t> key, const Nonce& nonce, const Uiid& uiid);
[[nodiscard]] bool macEquals(const Mac& a, const Mac& b);

// Server result: "VR", version, accepted (1) or refused (0), then the player id text.
struct Result {
    bool accepted = false;
    std::string playerId;
};
[[nodiscard]] Bytes encodeResult(const Result& result);
[[nodiscard]] std::optional<Result> decodeResult(std::span<const std::uint8_t> bytes);

[[nodiscard]] Nonce randomNonce();

} // namespace vesk::native::ws
