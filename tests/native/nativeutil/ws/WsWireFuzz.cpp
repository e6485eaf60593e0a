// Fuzz target of the game socket's readers (frame envelope and the three handshake messages): any
// input is refused or read, and what is read writes back to a message that reads the same.

#include "native/nativeutil/ws/WsWire.hpp"

#include <cstdlib>
#include <span>

using namespace vesk::native::ws;

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto frame = decodeFrame(bytes)) {
        const auto again = decodeFrame(encodeFrame(frame->seq, frame->no, frame->body));
        check(again && again->seq == frame->seq && again->no == frame->no && again->body == frame->body);
    }
    if (const auto nonce = decodeHello(bytes)) {
        check(decodeHello(encodeHello(*nonce)) == nonce);
    }
    if (const auto answer = decodeAnswer(bytes)) {
        const auto again = decodeAnswer(encodeAnswer(*answer));
        check(again && again->uiid == answer->uiid && again->mac == answer->mac);
    }
    if (const auto result = decodeResult(bytes)) {
        const auto again = decodeResult(encodeResult(*result));
        check(again && again->accepted == result->accepted && again->playerId == result->playerId);
    }
    return 0;
}
