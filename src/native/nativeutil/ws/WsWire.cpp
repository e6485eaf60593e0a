/*
 * Converts game frames and the three handshake messages to bytes and back, with no I/O and no
 * state kept between calls. The handshake pieces fit together in order: a nonce from randomNonce
 * travels in the hello, handshakeMac binds it to the UIID for the answer, the receiver recomputes
 * that MAC and compares with macEquals, and a result closes the exchange. Decoders report
 * malformed input through an empty optional or false; exceptions are kept for OpenSSL failures.
 */
#include "native/nativeutil/ws/WsWire.hpp"

#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace vesk::native::ws {
namespace {

// Little-endian whatever the host order: 258 becomes 02 01 00 00, and -1 becomes four FF bytes.
// The unsigned copy keeps the shifts free of sign extension.
void putInt32(std::uint8_t* out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

std::int32_t getInt32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t u = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one; the caller must
    // supply at least four bytes.
    for (int i = 3; i >= 0; --i) {
        u = (u << 8) | bytes[static_cast<std::size_t>(i)];
    }
    return static_cast<std::int32_t>(u);
}

// A message of the given payload size with its three header bytes set; the payload follows at 3.
Bytes message(char kind, std::size_t payload)
{
    Bytes out(3 + payload);
    out[0] = 'V';
    out[1] = static_cast<std::uint8_t>(kind);
    out[2] = WIRE_VERSION;
    return out;
}

// The size test comes first because it guards the three index reads. Longer input passes, so
// fixed-size decoders also compare the exact length.
bool hasHeader(std::span<const std::uint8_t> bytes, char kind, std::size_t minSize)
{
    return bytes.size() >= minSize && bytes[0] == 'V' && bytes[1] == static_cast<std::uint8_t>(kind) &&
           bytes[2] == WIRE_VERSION;
}

// Does no bounds check: callers must have established that offset + N bytes exist.
template <std::size_t N>
std::array<std::uint8_t, N> take(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
    return out;
}

} // namespace

Bytes encodeFrame(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body)
{
    Bytes out;
    encodeFrameInto(seq, no, body, out);
    return out;
}

// The body must not point into out, since the resize and the header writes would change it before
// it is copied. No size limit is applied here; a body above MAX_FRAME_SIZE - 8 gives a frame that
// decodeFrameInto refuses.
void encodeFrameInto(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body, Bytes& out)
{
    out.resize(ENVELOPE_SIZE + body.size());
    putInt32(out.data(), seq);
    putInt32(out.data() + 4, no);
    std::copy(body.begin(), body.end(), out.begin() + ENVELOPE_SIZE);
}

std::optional<Frame> decodeFrame(std::span<const std::uint8_t> bytes)
{
    Frame frame;
    if (!decodeFrameInto(bytes, frame)) {
        return std::nullopt;
    }
    return frame;
}

bool decodeFrameInto(std::span<const std::uint8_t> bytes, Frame& out)
{
    // Checked before anything is assigned, which is what leaves out untouched on refusal. Exactly
    // 8 bytes is a valid frame with an empty body.
    if (bytes.size() < ENVELOPE_SIZE || bytes.size() > MAX_FRAME_SIZE) {
        return false;
    }
    out.seq = getInt32(bytes.first(4));
    out.no = getInt32(bytes.subspan(4, 4));
    out.body.assign(bytes.begin() + ENVELOPE_SIZE, bytes.end());
    return true;
}

Bytes encodeHello(const Nonce& nonce)
{
    auto out = message('H', NONCE_SIZE);
    std::copy(nonce.begin(), nonce.end(), out.begin() + 3);
    return out;
}

std::optional<Nonce> decodeHello(std::span<const std::uint8_t> bytes)
{
    if (!hasHeader(bytes, 'H', 3 + NONCE_SIZE) || bytes.size() != 3 + NONCE_SIZE) {
        return std::nullopt;
    }
    return take<NONCE_SIZE>(bytes, 3);
}

Bytes encodeAnswer(const Answer& answer)
{
    auto out = message('A', UIID_SIZE + MAC_SIZE);
    std::copy(answer.uiid.begin(), answer.uiid.end(), out.begin() + 3);
    std::copy(answer.mac.begin(), answer.mac.end(), out.begin() + 3 + UIID_SIZE);
    return out;
}

// The length must be exactly 3 + 16 + 32 = 51 bytes: the UIID starts at offset 3 and the MAC at
// 19.
std::optional<Answer> decodeAnswer(std::span<const std::uint8_t> bytes)
{
    constexpr auto size = 3 + UIID_SIZE + MAC_SIZE;
    if (!hasHeader(bytes, 'A', size) || bytes.size() != size) {
        return std::nullopt;
    }
    return Answer{take<UIID_SIZE>(bytes, 3), take<MAC_SIZE>(bytes, 3 + UIID_SIZE)};
}

Mac handshakeMac(std::span<const std::uint8_t> key, const Nonce& nonce, const Uiid& uiid)
{
    std::array<std::uint8_t, NONCE_SIZE + UIID_SIZE> input{};
    std::copy(nonce.begin(), nonce.end(), input.begin());
    std::copy(uiid.begin(), uiid.end(), input.begin() + NONCE_SIZE);
    Mac mac{};
    unsigned int length = 0;
    // An empty span may carry a null pointer, so a real address is passed along with length 0.
    static const std::uint8_t emptyKey = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &emptyKey : key.data(), static_cast<int>(key.size()), input.data(),
              input.size(), mac.data(), &length) ||
        length != MAC_SIZE) {
        throw std::runtime_error("HMAC failed");
    }
    return mac;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not reveal how much
// of a MAC matched.
bool macEquals(const Mac& a, const Mac& b)
{
    return CRYPTO_memcmp(a.data(), b.data(), MAC_SIZE) == 0;
}

Bytes encodeResult(const Result& result)
{
    auto out = message('R', 1 + result.playerId.size());
    out[3] = result.accepted ? 1 : 0;
    std::copy(result.playerId.begin(), result.playerId.end(), out.begin() + 4);
    return out;
}

std::optional<Result> decodeResult(std::span<const std::uint8_t> bytes)
{
    // hasHeader guarantees the fourth byte before it is read. The 64-byte cap leaves at most 60
    // characters for the player id.
    if (!hasHeader(bytes, 'R', 4) || bytes[3] > 1 || bytes.size() > 64) {
        return std::nullopt;
    }
    Result result{bytes[3] == 1, std::string(bytes.begin() + 4, bytes.end())};
    const bool digits =
        !result.playerId.empty() && std::all_of(result.playerId.begin(), result.playerId.end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
    // Only an accepted result needs a non-empty, all-digit id; a refused one may carry an empty or
    // other text.
    if (result.accepted && !digits) {
        return std::nullopt;
    }
    return result;
}

Nonce randomNonce()
{
    Nonce nonce{};
    // RAND_bytes returns 1 only on success; throwing keeps a zero-filled nonce from being used.
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
        throw std::runtime_error("no random source");
    }
    return nonce;
}

} // namespace vesk::native::ws
