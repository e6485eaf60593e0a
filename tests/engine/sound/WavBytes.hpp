#pragma once
// Builds a small PCM WAV file in memory for sound tests.

#include <cstdint>
#include <vector>

namespace vesk::engine::test {

// A 16-bit stereo WAV at the given rate holding `ms` milliseconds of a quiet square wave.
inline std::vector<std::uint8_t> wavBytes(int ms, int rate = 44100)
{
    const std::uint32_t frames = static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * ms / 1000);
    const std::uint32_t dataBytes = frames * 4;
    std::vector<std::uint8_t> out;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    const auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        u16(static_cast<std::uint16_t>((i / 100) % 2 ? 2000 : -2000));
    }
    return out;
}

} // namespace vesk::engine::test
