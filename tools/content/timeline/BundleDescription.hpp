#pragma once
// The small description from which the content tool builds a timeline bundle: placeholder
// art (coloured rectangles and discs), the scales to draw it at, and clips whose children
// move between sparse keys, optionally tweened.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::content {

struct ArtDescription {
    enum class Shape { Rect, Disc };
    double width = 1, height = 1; // points
    std::array<std::uint8_t, 4> rgba{255, 255, 255, 255};
    Shape shape = Shape::Rect;
    double pivotX = 0, pivotY = 0; // points
    // A picture description ("background", "layers", "label") drawn in place of the flat shape.
    std::string picture;
};

struct KeyDescription {
    int frame = 1;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0; // rotation in degrees
    double alpha = 1;
    bool visible = true;
    std::string region; // image children: change of picture
    bool tween = false; // interpolate towards the next key
};

struct ChildDescription {
    std::string name;
    std::string image; // an art name, or
    std::string clip;  // a clip of the same timeline
    bool playing = true;
    std::vector<KeyDescription> keys;
};

struct ClipDescription {
    int frames = 1;
    std::map<std::string, int> labels;
    struct Sequence {
        int start = 1, end = 1;
        bool loop = false;
    };
    std::map<std::string, Sequence> sequences;
    std::vector<ChildDescription> children;
};

struct TimelineDescription {
    std::vector<std::string> regions;
    std::map<std::string, ClipDescription> clips;
};

struct BundleDescription {
    std::string name; // file names: name + ".tlb", name + "@" + scale + "x.png"
    double frameRate = 30;
    std::vector<double> scales{1}; // one atlas per scale, with that content scale factor
    std::map<std::string, ArtDescription> art;
    std::map<std::string, TimelineDescription> timelines;

    // Reads the JSON form (see docs/formats.md); throws vesk::engine::Error on bad input.
    [[nodiscard]] static BundleDescription parse(std::string_view json);
};

} // namespace vesk::content
