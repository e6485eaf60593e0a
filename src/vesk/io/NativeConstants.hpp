/*
 * Gives six file kinds distinct int values, 0 to 5, as compile-time constants of a class that
 * cannot be instantiated.
 */
#pragma once
// The native loader's file types.

namespace vesk::io {

class NativeConstants {
public:
    NativeConstants() = delete;

    static constexpr int FILE_TYPE_RAW = 0;
    static constexpr int FILE_TYPE_COMPRESSED = 1;
    static constexpr int FILE_TYPE_RQZ = 2;
    static constexpr int FILE_TYPE_JPEG = 3;
    static constexpr int FILE_TYPE_HTTP_RAW = 4;
    static constexpr int FILE_TYPE_HTTP_Z = 5;
};

} // namespace vesk::io
