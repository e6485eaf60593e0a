#pragma once
// Removes a directory tree without following links: a link inside it is removed itself, never
// its target. Every function answers 0 or the errno of the first failure.

#include <string>

namespace vesk::native::resunpack {

class RemoveTree {
public:
    RemoveTree() = delete;

    // The tree (or file, or link) at an absolute path; a missing one is success.
    [[nodiscard]] static int path(const std::string& path);
    // The entry `name` of the open directory dirFd.
    [[nodiscard]] static int at(int dirFd, const char* name);
};

} // namespace vesk::native::resunpack
