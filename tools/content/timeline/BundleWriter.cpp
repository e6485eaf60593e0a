/*
 * Builds a timeline bundle in memory and then writes it out. build packs and draws one atlas per
 * scale, then bakes each clip's sparse keys into a full table of child states, one for each frame
 * and child. Clips refer to art by an index into the config's shared region names, which regionOf
 * extends on first use, so the order of calls decides the indices. write runs build to its end
 * before it touches the disk, then saves the pictures and after them the bundle file.
 */
#include "content/timeline/BundleWriter.hpp"

#include "engine/app/Error.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>

#include <nlohmann/json.hpp>

namespace vesk::content {
namespace {

using engine::BundleConfig;
using engine::ChildState;
using engine::Matrix2D;

[[noreturn]] void fail(const std::string& what)
{
    throw engine::Error("Invalid bundle description: " + what);
}

// "%g" drops needless zeros, so scale 2 gives "@2x.png" and 1.5 gives "@1.5x.png".
std::string scaleSuffix(double scale)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", scale);
    return buffer;
}

void draw(AtlasPicture& picture, const engine::AtlasRegion& r, const ArtDescription& art)
{
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            if (art.shape == ArtDescription::Shape::Disc) {
                // Tests the pixel's centre in a unit square against a radius of 0.5, whose square
                // is 0.25; a region that is not square gives an ellipse. In a 4 by 4 region the
                // corner pixel has dx and dy of -0.375, a sum of 0.28125, and is left as it was.
                // Its neighbour at x 1 has 0.15625 and is filled.
                const double dx = (x + 0.5) / r.width - 0.5;
                const double dy = (y + 0.5) / r.height - 0.5;
                if (dx * dx + dy * dy > 0.25) {
                    continue;
                }
            }
            // Rows run from the top with four bytes a pixel. The cast comes first so that the
            // product is worked out in size_t, not int.
            const std::size_t at = (static_cast<std::size_t>(r.y + y) * picture.width + r.x + x) * 4;
            std::copy(art.rgba.begin(), art.rgba.end(),
                      picture.rgba.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// Shelf packing of every art piece at one scale, one pixel apart.
engine::AtlasConfig packAtlas(const BundleDescription& d, double scale, AtlasPicture& picture,
                              const PicturePainter* painter)
{
    engine::AtlasConfig atlas;
    atlas.image = d.name + "@" + scaleSuffix(scale) + "x.png";
    atlas.scale = scale;
    atlas.contentScaleFactor = scale;
    // The width limit is 512 points, so it grows with the scale: 1024 pixels at scale 2.
    const int maxWidth = static_cast<int>(std::ceil(512 * scale));
    // Starting at 1 leaves a pixel free along the top and left edges too.
    int x = 1, y = 1, shelf = 0, width = 1;
    for (const auto& [name, art] : d.art) {
        engine::AtlasRegion r;
        r.width = std::max(1, static_cast<int>(std::lround(art.width * scale)));
        r.height = std::max(1, static_cast<int>(std::lround(art.height * scale)));
        // At scale 1, pieces of 300x40, 200x50 and 100x20 in that order give x 1, then 302. The
        // third would need 503 + 100 + 1 = 604, over 512, so it starts a new shelf at y 1 + 50 + 1
        // = 52. The atlas ends up 503 by 73. The x > 1 test keeps a piece wider than the limit
        // from leaving an empty shelf behind; such a piece widens the atlas instead.
        if (x + r.width + 1 > maxWidth && x > 1) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        r.x = x;
        r.y = y;
        r.pivotX = art.pivotX * scale;
        r.pivotY = art.pivotY * scale;
        x += r.width + 1;
        shelf = std::max(shelf, r.height);
        width = std::max(width, x);
        atlas.regions.emplace(name, r);
    }
    atlas.width = width;
    atlas.height = y + shelf + 1;
    picture.fileName = atlas.image;
    picture.width = atlas.width;
    picture.height = atlas.height;
    // All zero means fully transparent, which is what the gaps and the corners around discs keep.
    picture.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 0);
    bool pictures = false;
    for (const auto& [name, art] : d.art) {
        // Flat shapes are drawn before the pictures, because the pixel buffer is handed to the
        // canvas afterwards and comes back only when painting is done.
        if (art.picture.empty()) {
            draw(picture, atlas.regions.at(name), art);
        }
        pictures = pictures || !art.picture.empty();
    }
    if (pictures) {
        if (painter == nullptr) {
            fail("its art holds pictures, and no painter was given");
        }
        Canvas canvas = Canvas::fromRgba(picture.width, picture.height, std::move(picture.rgba));
        for (const auto& [name, art] : d.art) {
            if (!art.picture.empty()) {
                const engine::AtlasRegion& r = atlas.regions.at(name);
                painter->paintInto(canvas, nlohmann::json::parse(art.picture),
                                   {double(r.x), double(r.y), double(r.width), double(r.height)}, scale,
                                   name);
            }
        }
        picture.rgba = canvas.rgba();
    }
    return atlas;
}

// The first pair is the x axis scaled and rotated, the second the y axis, and the last the
// position. With sx 2 and 90 degrees the first pair is 0, 2.
Matrix2D matrixOf(double x, double y, double sx, double sy, double degrees)
{
    const double r = degrees * std::numbers::pi / 180;
    return {sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), x, y};
}

// A name seen before returns its existing index, so names stay unique and indices already baked
// into states remain valid.
int regionOf(BundleConfig& config, const BundleDescription& d, const std::string& name)
{
    if (!d.art.contains(name)) {
        fail("unknown art " + name);
    }
    if (const auto i = config.regionIndex(name)) {
        return *i;
    }
    config.regionNames.push_back(name);
    return static_cast<int>(config.regionNames.size() - 1);
}

engine::ClipDef bakeClip(BundleConfig& config, const BundleDescription& d,
                         const TimelineDescription& timeline, const std::string& linkage,
                         const ClipDescription& c)
{
    engine::ClipDef clip;
    clip.linkage = linkage;
    clip.frameCount = c.frames;
    clip.labels = c.labels;
    for (const auto& [name, s] : c.sequences) {
        clip.sequences[name] = {s.start, s.end, s.loop};
    }
    // States are stored frame by frame, with the children side by side: with 3 children, frame 2
    // of the child at index 1 is at (2 - 1) * 3 + 1 = 4.
    clip.states.resize(c.children.size() * static_cast<std::size_t>(c.frames));
    for (std::size_t i = 0; i < c.children.size(); ++i) {
        const ChildDescription& ch = c.children[i];
        engine::ChildDef def;
        def.name = ch.name;
        // Stays -1 for a clip child unless one of its keys names a region.
        int region = -1;
        if (!ch.image.empty()) {
            region = regionOf(config, d, ch.image);
        } else if (timeline.clips.contains(ch.clip)) {
            def.kind = engine::ChildDef::Kind::Clip;
            def.clip = ch.clip;
            def.playing = ch.playing;
        } else {
            fail(linkage + "." + ch.name + " names no art and no clip of its timeline");
        }
        clip.children.push_back(def);
        for (std::size_t k = 0; k < ch.keys.size(); ++k) {
            const KeyDescription& key = ch.keys[k];
            const KeyDescription* next = k + 1 < ch.keys.size() ? &ch.keys[k + 1] : nullptr;
            if (key.frame < 1 || key.frame > c.frames || (next && next->frame <= key.frame)) {
                fail(linkage + "." + ch.name + ": keys out of order or range");
            }
            // A change of picture carries on through later keys until another key names a region.
            if (!key.region.empty()) {
                region = regionOf(config, d, key.region);
            }
            // A key holds up to the frame before the next one, and the last key to the clip's end.
            // With 10 frames and keys at 1 and 5, they fill 1 to 4 and 5 to 10.
            const int until = next ? next->frame : c.frames + 1;
            for (int f = key.frame; f < until; ++f) {
                // With a tween from x 0 at frame 1 to x 100 at frame 5, frame 3 gets t 0.5 and x
                // 50. Frame 5 is written by its own key. Without a tween or a next key, t is 0 and
                // mix returns the key's own value.
                const double t =
                    key.tween && next ? static_cast<double>(f - key.frame) / (next->frame - key.frame) : 0.0;
                const auto mix = [&](double a, double b) { return a + (b - a) * t; };
                const KeyDescription& to = next ? *next : key;
                ChildState& s = clip.states[static_cast<std::size_t>(f - 1) * c.children.size() + i];
                s.matrix = matrixOf(mix(key.x, to.x), mix(key.y, to.y), mix(key.scaleX, to.scaleX),
                                    mix(key.scaleY, to.scaleY), mix(key.rotation, to.rotation));
                s.alpha = std::clamp(mix(key.alpha, to.alpha), 0.0, 1.0);
                // Visibility and region cannot be blended, so they hold the key's value for the
                // whole span.
                s.visible = key.visible;
                s.region = region;
            }
        }
        // Frames before the first key, or all frames of a child without keys, get a region and
        // otherwise keep ChildState's defaults. The empty() test must come before front().
        for (int f = 1; f <= c.frames && (ch.keys.empty() || f < ch.keys.front().frame); ++f) {
            clip.states[static_cast<std::size_t>(f - 1) * c.children.size() + i].region = region;
        }
    }
    return clip;
}

void writePng(const std::filesystem::path& path, const AtlasPicture& picture)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        throw engine::Error("Can't write file: " + path.string());
    }
    // With no error handlers given, libpng reports a failure by jumping back to the setjmp below,
    // which then returns non-zero. That branch frees both structs and throws, and the unique_ptr
    // closes the file.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw engine::Error("Can't write file: " + path.string());
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

} // namespace

BuiltBundle BundleWriter::build(const BundleDescription& d, const PicturePainter* painter)
{
    BuiltBundle out;
    out.config.frameRate = d.frameRate;
    for (const double scale : d.scales) {
        AtlasPicture picture;
        out.config.atlases.push_back(packAtlas(d, scale, picture, painter));
        out.atlases.push_back(std::move(picture));
    }
    for (const auto& [name, t] : d.timelines) {
        engine::TimelineGroup group;
        for (const std::string& r : t.regions) {
            // Called to check the name and to register it; the index is not needed. A timeline's
            // listed regions thus get their indices before those its clips add.
            regionOf(out.config, d, r);
            group.regions.push_back(r);
        }
        for (const auto& [linkage, c] : t.clips) {
            group.clips.emplace(linkage, bakeClip(out.config, d, t, linkage, c));
        }
        out.config.timelines.emplace(name, std::move(group));
    }
    // What we write must read back: the parser checks every range and reference.
    static_cast<void>(BundleConfig::parse(out.config.serialize()));
    return out;
}

std::filesystem::path BundleWriter::write(const BundleDescription& description,
                                          const std::filesystem::path& folder, const PicturePainter* painter)
{
    // An inconsistent description throws here, before the folder is created or any file replaced.
    const BuiltBundle built = build(description, painter);
    std::filesystem::create_directories(folder);
    for (const AtlasPicture& picture : built.atlases) {
        writePng(folder / picture.fileName, picture);
    }
    const std::filesystem::path file = folder / (description.name + ".tlb");
    std::ofstream(file, std::ios::binary) << built.config.serialize();
    return file;
}

} // namespace vesk::content
