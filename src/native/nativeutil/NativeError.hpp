#pragma once
// Error numbers of our own that the native loader and codecs report (cerrtype 0). Transfer
// failures report libcurl's CURLcode instead (cerrtype 1). The table is in docs/formats.md.

namespace vesk::native {

enum class NativeError : int {
    None = 0,
    FileOpen = 1,
    FileRead = 2,
    FileTooLarge = 3,
    OutOfMemory = 4,
    ZTruncated = 10,
    ZBadHeader = 11,
    ZSizeOverCap = 12,
    ZCorrupt = 13,
    ZSizeMismatch = 14,
    RqzTruncated = 20,
    RqzBadMagic = 21,
    RqzBadSize = 22,
    RqzBadScale = 23,
    RqzCorrupt = 24,
    RqzSizeMismatch = 25,
    JpegCorrupt = 30,
    JpegBadSize = 31,
    HttpSetup = 40,
};

[[nodiscard]] constexpr int toInt(NativeError error)
{
    return static_cast<int>(error);
}

} // namespace vesk::native
