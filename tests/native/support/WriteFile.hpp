#pragma once
// Writes a whole file from a string or a byte container, for test fixtures.

#include <filesystem>
#include <fstream>

namespace vesk::testing {

template <typename Container>
void writeFile(const std::filesystem::path& path, const Container& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vesk::testing
