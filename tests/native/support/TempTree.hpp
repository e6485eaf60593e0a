#pragma once
// A tree of files written from names and contents, and read back as names and bytes, for tests
// that unpack, pack or remove files.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace vesk::testing {

// Every entry under root, links not followed: files as their bytes, folders as "/", links as
// "-> target".
inline std::map<std::string, std::string> readTree(const std::filesystem::path& root)
{
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(root)) {
        return tree;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto name = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            tree[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            tree[name] = "/";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return tree;
}

inline void writeTree(const std::filesystem::path& root, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, content] : files) {
        const auto path = root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
}

} // namespace vesk::testing
