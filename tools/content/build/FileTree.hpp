#pragma once
// A built tree in memory: relative output names ("a/b.jpg", "/"-separated) to their bytes,
// in name order so that writing it is deterministic.

#include "native/common/Bytes.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vesk::content {

using FileBytes = native::Bytes;
using FileTree = std::map<std::string, FileBytes>;

// Adds a file; a second file of the same name within one tree is an error naming both sources.
void addOutput(FileTree& tree, const std::string& name, FileBytes bytes);
// Replaces `folder` (created as needed) by exactly the tree's files.
void writeTree(const FileTree& tree, const std::filesystem::path& folder);

} // namespace vesk::content
