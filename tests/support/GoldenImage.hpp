#pragma once
// Compares a headless drawing with its golden picture under tests/fixtures: the drawing is also
// written to the temporary folder to look at, and VESK_UPDATE_GOLDEN=1 rewrites the golden.

#include "engine/display/Pixels.hpp"
#include "engine/display/PngFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vesk::testing {

// Fewer than one channel value in 500 may differ by more than 24.
inline void expectMatchesGolden(const engine::Pixels& pixels, const std::string& fixture,
                                const std::string& name)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / (name + ".png");
    engine::PngFile::write(out, pixels);
    const std::filesystem::path golden = std::filesystem::path(VESK_FIXTURES) / fixture;
    if (std::getenv("VESK_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(golden.parent_path());
        engine::PngFile::write(golden, pixels);
    }
    const engine::Pixels expected = engine::PngFile::read(golden);
    ASSERT_EQ(expected.width, pixels.width);
    ASSERT_EQ(expected.height, pixels.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.rgba.size(); ++i) {
        differing += std::abs(int(pixels.rgba[i]) - int(expected.rgba[i])) > 24 ? 1 : 0;
    }
    EXPECT_LT(differing, pixels.rgba.size() / 500) << "see " << out;
}

} // namespace vesk::testing
