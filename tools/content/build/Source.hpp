#pragma once
// One source file of the content tree as the builders see it, and the builders of each kind.
// A builder adds the source's output files to the tree; it throws vesk::engine::Error on a bad
// description (the content builder names the file).

#include "content/art/JsonFields.hpp"
#include "content/art/PicturePainter.hpp"
#include "content/build/FileTree.hpp"

#include <filesystem>
#include <string>

namespace vesk::content {

struct Source {
    std::filesystem::path file; // the source on disk
    std::string folder;         // output folder, "" or ending in "/"
    std::string stem; // the name before the kind's suffix ("mervane_logo" of "mervane_logo.jpg.json")
    Json description; // the parsed JSON for description kinds
    const PicturePainter* painter = nullptr;

    [[nodiscard]] std::string output(const std::string& extension) const { return folder + stem + extension; }
};

// A text (XML) in the "z" container.
[[nodiscard]] FileBytes zOf(const std::string& text);

void buildJpeg(const Source& source, FileTree& tree);
void buildPng(const Source& source, FileTree& tree);
void buildRqz(const Source& source, FileTree& tree);
void buildAtlas(const Source& source, FileTree& tree);
void buildBundle(const Source& source, FileTree& tree);
void buildPack(const Source& source, FileTree& tree);
void buildCellMap(const Source& source, FileTree& tree);
void buildFont(const Source& source, FileTree& tree);
void buildSound(const Source& source, FileTree& tree);
void buildParticle(const Source& source, FileTree& tree);

} // namespace vesk::content
