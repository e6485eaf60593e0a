#pragma once
// Finds installed font files through fontconfig.

#include <optional>
#include <string>

namespace vesk::engine {

struct FontFileRef {
    std::string path;
    int faceIndex = 0; // index of the face inside a collection (.ttc)
};

class FontLocator {
public:
    // The file of exactly this family and style ("Regular", "Bold", "Medium"); none when
    // fontconfig only has a substitute of another family or style.
    [[nodiscard]] static std::optional<FontFileRef> find(const std::string& family, const std::string& style);
};

} // namespace vesk::engine
