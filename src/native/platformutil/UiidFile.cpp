/*
 * Keeps one random identifier in a file and in memory. The first get reads the file or, failing
 * that, creates and stores an identifier; later calls return the cached copy.
 */
#include "native/platformutil/UiidFile.hpp"

#include "native/platformutil/AtomicFile.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

namespace vesk::native {
namespace {

bool isDashAt(std::size_t index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

UiidFile::UiidFile(std::string path) : path_(std::move(path)) {}

// Accepts either letter case but no surrounding whitespace, so even a trailing newline makes the
// text malformed.
bool UiidFile::isWellFormed(std::string_view text)
{
    if (text.size() != kTextLength) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashAt(i) ? text[i] != '-' : !isHex(text[i])) {
            return false;
        }
    }
    return true;
}

std::string UiidFile::makeRandom()
{
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(device());
    }
    // A random (version 4, variant 1) identifier.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and forces the top two to 10: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits per byte put these dashes at text positions 8, 13, 18 and 23, matching
        // isDashAt.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kDigits[bytes[i] >> 4U];
        text += kDigits[bytes[i] & 0x0FU];
    }
    return text;
}

std::optional<std::string> UiidFile::get()
{
    if (cached_) {
        return cached_;
    }
    // Missing, unreadable and malformed files are treated alike: a new identifier replaces the
    // content.
    if (const auto kept = AtomicFile::read(path_); kept && isWellFormed(*kept)) {
        cached_ = *kept;
        return cached_;
    }
    const std::string made = makeRandom();
    // An identifier that could not be stored is neither returned nor cached, since it would differ
    // on the next run; the next call tries again.
    if (!AtomicFile::write(path_, made)) {
        std::fprintf(stderr, "[platform] the UIID file could not be written: %s\n", path_.c_str());
        return std::nullopt;
    }
    cached_ = made;
    return cached_;
}

} // namespace vesk::native
