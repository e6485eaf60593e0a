/*
 * Checks the byte layout of frames, the refusal of malformed messages and the inputs of the
 * handshake MAC. Messages are mostly encoded and decoded again, with a few bytes checked directly
 * so that matching mistakes in both directions would still show.
 */
#include "native/nativeutil/ws/WsWire.hpp"

#include <gtest/gtest.h>

namespace vesk::native::ws {
namespace {

TEST(WsWireTest, FrameRoundTripsWithLittleEndianEnvelope)
{
    const Bytes body{1, 2, 3};
    const auto bytes = encodeFrame(-2, 50101, body);
    ASSERT_EQ(bytes.size(), ENVELOPE_SIZE + 3);
    // -2 in little-endian two's complement is FE FF FF FF, which fills bytes 0 to 3. The number
    // follows at byte 4: 50101 is 0xC3B5, so its low byte 0xB5 comes first.
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[4], 50101 & 0xFF);
    const auto frame = decodeFrame(bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->seq, -2);
    EXPECT_EQ(frame->no, 50101);
    EXPECT_EQ(frame->body, body);
}

TEST(WsWireTest, FramesWrittenOverUsedBuffersKeepNothingOfTheOldOnes)
{
    const Bytes body{1, 2, 3};
    // The buffer is longer than the message and filled with 0xAA, so a missed resize or a stale
    // byte breaks the equality.
    Bytes bytes(64, 0xAA);
    encodeFrameInto(-2, 50101, body, bytes);
    EXPECT_EQ(bytes, encodeFrame(-2, 50101, body));

    Frame frame{7, 8, Bytes(64, 0xAA)};
    ASSERT_TRUE(decodeFrameInto(bytes, frame));
    EXPECT_EQ(frame.seq, -2);
    EXPECT_EQ(frame.no, 50101);
    EXPECT_EQ(frame.body, body);

    EXPECT_FALSE(decodeFrameInto(Bytes(7, 0), frame));
    EXPECT_EQ(frame.seq, -2);
    EXPECT_EQ(frame.body, body) << "a refused message leaves the frame as it was";
}

TEST(WsWireTest, RefusesShortAndMalformedMessages)
{
    EXPECT_FALSE(decodeFrame(Bytes(7, 0)));
    // Eight bytes are exactly an envelope, so this is a valid frame with an empty body; one byte
    // less is refused.
    EXPECT_TRUE(decodeFrame(Bytes(8, 0)));
    EXPECT_FALSE(decodeHello(Bytes{'V', 'H', WIRE_VERSION}));
    // Long enough for a hello, but its second byte is 'V' and not 'H'.
    EXPECT_FALSE(decodeHello(Bytes(3 + NONCE_SIZE, 'V')));
    EXPECT_FALSE(decodeAnswer(Bytes{'V', 'A', WIRE_VERSION, 1}));
    EXPECT_FALSE(decodeResult(Bytes{'V', 'R', WIRE_VERSION, 1, 'x'}));
    EXPECT_FALSE(decodeResult(Bytes{'V', 'R', WIRE_VERSION, 2}));
    const auto refused = decodeResult(encodeResult({false, ""}));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->accepted);
}

TEST(WsWireTest, HandshakeMacBindsKeyNonceAndUiid)
{
    const Bytes key{0x0a, 0xff, 0x10};
    const auto nonce = randomNonce();
    Uiid uiid{};
    uiid[0] = 7;
    const auto mac = handshakeMac(key, nonce, uiid);
    EXPECT_TRUE(macEquals(mac, handshakeMac(key, nonce, uiid)));
    // Changes a single byte, to show that the MAC depends on the uiid beyond its first bytes.
    Uiid other = uiid;
    other[15] = 1;
    EXPECT_FALSE(macEquals(mac, handshakeMac(key, nonce, other)));
    EXPECT_FALSE(macEquals(mac, handshakeMac(Bytes{0x0a}, nonce, uiid)));
    EXPECT_NE(nonce, randomNonce());
    const auto answer = decodeAnswer(encodeAnswer({uiid, mac}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->uiid, uiid);
    EXPECT_EQ(answer->mac, mac);
}

} // namespace
} // namespace vesk::native::ws
