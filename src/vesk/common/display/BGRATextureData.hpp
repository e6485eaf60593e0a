#pragma once
// A decoded picture on its way from the native loader to a texture: BGRA bytes with straight
// alpha, rows top first, and the texture's scale (size in points = pixels / scale).

#include "native/common/Bytes.hpp"

namespace vesk::common {

struct BGRATextureData {
    native::Bytes data;
    int width = 0;
    int height = 0;
    double scale = 1.0;

    void dispose()
    {
        data.clear();
        data.shrink_to_fit();
    }
};

} // namespace vesk::common
