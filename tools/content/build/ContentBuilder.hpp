#pragma once
// Builds the content source tree (docs/formats.md, "Content source tree") into the packaged
// tree OUT/pkg and one resource tree per sample version OUT/res/<id>: every source file becomes
// its outputs by its name, so adding content is adding a file. Same input, same bytes.

#include "content/art/PicturePainter.hpp"
#include "content/art/TextPainter.hpp"
#include "content/build/FileTree.hpp"

#include <filesystem>
#include <vector>

namespace vesk::content {

struct ResourceVersion {
    int id = 0;
    FileTree tree; // the whole tree of this version
};

struct BuiltContent {
    FileTree pkg;
    std::vector<ResourceVersion> res; // oldest first
};

class ContentBuilder {
public:
    // Opens the fonts; throws vesk::engine::Error when NotoSans is missing.
    ContentBuilder();

    // Throws vesk::engine::Error naming the source file on any bad input.
    [[nodiscard]] BuiltContent build(const std::filesystem::path& content) const;
    // Builds and replaces OUT/pkg and OUT/res.
    void write(const std::filesystem::path& content, const std::filesystem::path& out) const;

    // Builds every file below `root`; `resources` applies the resource tree's conversions.
    [[nodiscard]] FileTree buildTree(const std::filesystem::path& root, bool resources) const;

private:
    void buildFile(const std::filesystem::path& file, const std::string& relative, bool resources,
                   FileTree& tree) const;

    TextPainter text_;
    PicturePainter painter_;
};

} // namespace vesk::content
