#pragma once
// Writes resource packs from plain resource trees: the full pack of a tree, and the diff that
// brings one tree to the next (whole-file puts of new and changed files, a deletion for each
// file or topmost folder that is gone).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace vesk::content {

class PackBuilder {
public:
    PackBuilder() = delete;

    // Relative name ("/"-separated) to path of every file below root, in name order; a link or
    // any other entry that is not a file or folder is refused.
    [[nodiscard]] static std::map<std::string, std::filesystem::path>
    listFiles(const std::filesystem::path& root);

    // Each returns the pack's length.
    static std::uint64_t writeFull(const std::filesystem::path& tree, std::uint32_t version,
                                   const std::filesystem::path& out);
    // The diff from `older` (version fromVersion) to `newer`; its header names fromVersion + 1.
    static std::uint64_t writeDiff(const std::filesystem::path& older, const std::filesystem::path& newer,
                                   std::uint32_t fromVersion, const std::filesystem::path& out);

    // The file name of a pack: the version zero-padded to six digits and ".pack" or ".diff".
    [[nodiscard]] static std::string fileName(std::uint32_t version, bool diff);
};

} // namespace vesk::content
