#pragma once
// The compression algorithm names of the project loader's options.

namespace vesk::sspjplayer {

class AltCompressionAlgorithm {
public:
    AltCompressionAlgorithm() = delete;

    // Native mode: "z" files and RQZ images read by the native loader.
    static constexpr const char* NATIVE_LZ4 = "nativeLz4";
};

} // namespace vesk::sspjplayer
