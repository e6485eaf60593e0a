/*
 * Collects output files in memory and writes a finished tree to disk, refusing name clashes on the
 * way in and replacing the whole target folder on the way out.
 */
#include "content/build/FileTree.hpp"

#include "engine/app/Error.hpp"

#include <fstream>

namespace vesk::content {

void addOutput(FileTree& tree, const std::string& name, FileBytes bytes)
{
    // Projects of one folder may share a cell map, written alike by each.
    const auto [at, added] = tree.emplace(name, bytes);
    // emplace leaves an existing entry alone, so equal bytes pass quietly and different ones are
    // an error. It was given a copy, so bytes is still intact for this comparison.
    if (!added && at->second != bytes) {
        throw engine::Error("two sources write " + name);
    }
}

void writeTree(const FileTree& tree, const std::filesystem::path& folder)
{
    // Clears leftovers of earlier builds; anything else kept in this folder is lost too.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : tree) {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // One check covers both a failed open and a failed write.
        if (!out) {
            throw engine::Error("Can't write file: " + path.string());
        }
    }
}

} // namespace vesk::content
