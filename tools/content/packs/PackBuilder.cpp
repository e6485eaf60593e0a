/*
 * Turns folder trees into resource packs, either one tree whole or the step between two trees. The
 * write functions list their trees first, then pass a fill callback to writePack, which owns the
 * output stream and the PackWriter for the length of the call. Names relative to the tree's root
 * are the keys by which two trees are compared. They sit in sorted containers, so puts go out in
 * name order, and a diff's deletions follow its puts, also in name order.
 */
#include "content/packs/PackBuilder.hpp"

#include "native/nativeutil/resunpack/PackWriter.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <vector>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;
using native::resunpack::PackKind;
using native::resunpack::PackWriter;

std::vector<std::uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Can't load file: " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every folder below root by relative name.
std::set<std::string> listFolders(const fs::path& root)
{
    std::set<std::string> folders;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory() && !entry.is_symlink()) {
            folders.insert(fs::relative(entry.path(), root).generic_string());
        }
    }
    return folders;
}

// Compares whole path parts: "a/b" is below "a", but "ab" and "a" itself are not. The size test
// comes first so that the index of the "/" is in range.
bool isBelow(const std::string& name, const std::string& folder)
{
    return name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
           name[folder.size()] == '/';
}

// Truncates the output before fill runs, so an exception from fill leaves a partial file behind.
// finish() comes after the last entry and gives the length.
std::uint64_t writePack(const fs::path& out, PackKind kind, std::uint32_t version,
                        const std::function<void(PackWriter&)>& fill)
{
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error("Can't write file: " + out.string());
    }
    PackWriter writer(file, kind, version);
    fill(writer);
    return writer.finish();
}

} // namespace

std::map<std::string, fs::path> PackBuilder::listFiles(const fs::path& root)
{
    if (!fs::is_directory(root)) {
        throw std::runtime_error("Not a folder: " + root.string());
    }
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto name = fs::relative(entry.path(), root).generic_string();
        // The link test uses the entry itself, while is_regular_file() follows a link to its
        // target and would accept a linked file.
        if (entry.is_symlink() || (!entry.is_regular_file() && !entry.is_directory())) {
            throw std::runtime_error("Not a file or folder: " + entry.path().string());
        }
        if (entry.is_regular_file()) {
            files.emplace(name, entry.path());
        }
    }
    return files;
}

std::uint64_t PackBuilder::writeFull(const fs::path& tree, std::uint32_t version, const fs::path& out)
{
    // Listing comes before writePack opens the output, so a refused tree leaves an existing pack
    // untouched.
    const auto files = listFiles(tree);
    return writePack(out, PackKind::Full, version, [&](PackWriter& writer) {
        for (const auto& [name, path] : files) {
            writer.put(name, readBytes(path));
        }
    });
}

std::uint64_t PackBuilder::writeDiff(const fs::path& older, const fs::path& newer, std::uint32_t fromVersion,
                                     const fs::path& out)
{
    const auto oldFiles = listFiles(older);
    const auto newFiles = listFiles(newer);
    const auto oldFolders = listFolders(older);
    const auto newFolders = listFolders(newer);
    return writePack(out, PackKind::Diff, fromVersion + 1, [&](PackWriter& writer) {
        for (const auto& [name, path] : newFiles) {
            const auto old = oldFiles.find(name);
            const auto bytes = readBytes(path);
            // The old file is read only when the name exists in both trees. Equal bytes mean no
            // entry at all, so times and permissions play no part.
            if (old == oldFiles.end() || readBytes(old->second) != bytes) {
                writer.put(name, bytes);
            }
        }
        // A name gone from the new tree is deleted once, at its topmost gone folder. A name that
        // turned from file to folder or back is replaced by the puts, not deleted.
        std::vector<std::string> gone;
        const auto present = [&](const std::string& name) {
            return newFiles.contains(name) || newFolders.contains(name);
        };
        // Files and folders share one sorted set. A folder's name is a prefix of the names below
        // it and sorts before them, so it is handled before its contents come up.
        std::set<std::string> oldNames(oldFolders.begin(), oldFolders.end());
        for (const auto& [name, path] : oldFiles) {
            oldNames.insert(name);
        }
        std::vector<std::string> handled;
        for (const auto& name : oldNames) {
            bool inside = false;
            for (const auto& folder : handled) {
                inside = inside || isBelow(name, folder);
            }
            if (inside) {
                continue;
            }
            // With "a/b" and "a/c/d" in the old tree and no "a" in the new one, the sorted names
            // are "a", "a/b", "a/c", "a/c/d". Only "a" is deleted; the other three are below it
            // and skipped.
            if (!present(name)) {
                writer.remove(name);
                handled.push_back(name);
            } else if (oldFolders.contains(name) && !newFolders.contains(name)) {
                // A folder that became a file gets no deletion, but it counts as handled so that
                // its former contents get none either.
                handled.push_back(name);
            }
        }
    });
}

// Six digits are a minimum: 42 gives "000042.pack", and 1234567 keeps all seven digits. The
// longest 32-bit number has ten digits, so the name fits the buffer.
std::string PackBuilder::fileName(std::uint32_t version, bool diff)
{
    char name[32];
    std::snprintf(name, sizeof name, "%06u.%s", version, diff ? "diff" : "pack");
    return name;
}

} // namespace vesk::content
