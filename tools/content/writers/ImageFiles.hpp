#pragma once
// Encoders of the picture files the content tool writes: JPEG (libjpeg-turbo), PNG (libpng) and
// RQZ (the container library's writer), all in memory and deterministic.

#include "content/art/Canvas.hpp"
#include "content/build/FileTree.hpp"
#include "native/nativeutil/BgraImage.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::content {

// Baseline JPEG of the canvas composited over an opaque background; quality 1..100.
[[nodiscard]] FileBytes encodeJpeg(const Canvas& canvas, int quality, Rgba background = {0, 0, 0, 255});
// 8-bit RGBA PNG of straight-alpha rows.
[[nodiscard]] FileBytes encodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
[[nodiscard]] FileBytes encodePng(const Canvas& canvas);
// Decodes a PNG into BGRA rows; throws vesk::engine::Error ("not a PNG: ...") on a bad file.
[[nodiscard]] native::BgraImage decodePng(std::span<const std::uint8_t> bytes);
// RQZ of the canvas with its scale (pixels per point).
[[nodiscard]] FileBytes encodeRqz(const Canvas& canvas, double scale);

} // namespace vesk::content
