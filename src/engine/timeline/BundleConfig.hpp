#pragma once
// The configuration of a timeline-animation bundle: texture atlases at one or more scales,
// and named timeline groups holding clips (by linkage name) with frame labels, named
// sequences and the per-frame states of their children. Read from and written to the bundle
// file format of docs/formats.md.

#include "engine/timeline/Matrix2D.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine {

// A named rectangle of an atlas picture, in the picture's pixels; the pivot is in pixels too.
struct AtlasRegion {
    int x = 0, y = 0, width = 0, height = 0;
    double pivotX = 0, pivotY = 0;
};

struct AtlasConfig {
    std::string image; // file name beside the bundle file, ending in ".png"
    double scale = 1;
    double contentScaleFactor = 1;
    int width = 0, height = 0;
    std::map<std::string, AtlasRegion> regions;
};

// A child's state on one frame. `region` indexes BundleConfig::regionNames (image children).
struct ChildState {
    Matrix2D matrix;
    double alpha = 1;
    bool visible = false;
    int region = -1;
};

struct ChildDef {
    enum class Kind { Image, Clip };
    std::string name;
    Kind kind = Kind::Image;
    std::string clip;    // linkage of a clip of the same group, for Kind::Clip
    bool playing = true; // whether a nested clip plays on its own from the start
};

struct SequenceDef {
    int start = 1, end = 1; // frames, 1-based, inclusive
    bool loop = false;
};

struct ClipDef {
    std::string linkage;
    int frameCount = 1;
    std::map<std::string, int> labels;
    std::map<std::string, SequenceDef> sequences;
    std::vector<ChildDef> children;
    std::vector<ChildState> states; // frameCount rows of children.size() states

    [[nodiscard]] const ChildState& stateAt(int frame, std::size_t child) const
    {
        return states[static_cast<std::size_t>(frame - 1) * children.size() + child];
    }
};

struct TimelineGroup {
    std::map<std::string, ClipDef> clips;
    std::vector<std::string> regions; // atlas regions that code takes as images by name
};

struct BundleConfig {
    static constexpr int kVersion = 1;
    static constexpr const char* kFormat = "vesk-timeline-bundle";

    double frameRate = 30;
    std::vector<AtlasConfig> atlases;
    std::map<std::string, TimelineGroup> timelines;
    std::vector<std::string> regionNames; // every region name the clips use, indexed by ChildState::region

    // Throws Error "Invalid timeline bundle: " + what, for any malformed or out-of-range content.
    [[nodiscard]] static BundleConfig parse(std::string_view text);
    // The file text; parse(serialize()) gives back an equal configuration.
    [[nodiscard]] std::string serialize() const;

    [[nodiscard]] std::optional<int> regionIndex(const std::string& name) const;
};

} // namespace vesk::engine
