/*
 * Turns the JSON text of a timeline bundle into a checked BundleConfig, and writes one back as
 * JSON. The parser reads the atlases first, because image names in the timelines are looked up in
 * them, then the groups with their clips, and last checks how deep the clips nest. The text holds
 * a few keys per child: parsing expands them into one state for each frame and child, and
 * serializing folds runs of equal states back into keys. A failed check throws through fail(), so
 * no partly filled configuration is returned.
 */
#include "engine/timeline/BundleConfig.hpp"

#include "engine/app/Error.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>

namespace vesk::engine {
namespace {

using nlohmann::json;

// Bounds on what a text may ask for: a few large numbers in a short file could otherwise demand
// huge tables or very deep recursion.
constexpr int kMaxFrames = 100000;
constexpr std::size_t kMaxCells = 4'000'000; // frames x children over the whole bundle
constexpr int kMaxAtlasSide = 16384;
constexpr int kMaxNesting = 32;

// Must not return: callers use the value they have just checked straight after the call.
[[noreturn]] void fail(const std::string& what)
{
    throw Error("Invalid timeline bundle: " + what);
}

// The reference points into the parsed document, so it holds only while the root value in run()
// lives.
const json& member(const json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        fail(where + ": missing \"" + key + "\"");
    }
    return *it;
}

const json& objectAt(const json& object, const char* key, const std::string& where)
{
    const json& v = member(object, key, where);
    if (!v.is_object()) {
        fail(where + ": \"" + key + "\" is not an object");
    }
    return v;
}

// Both bounds are inclusive. The finiteness test is needed beside them, because NaN compares false
// with either bound and would pass.
double numberOf(const json& v, const std::string& where, double low, double high)
{
    if (!v.is_number()) {
        fail(where + " is not a number");
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < low || d > high) {
        fail(where + " out of range");
    }
    return d;
}

// Only an absent key gives the fallback, which is not checked against the bounds. A key that is
// present must be valid even where a fallback exists.
double number(const json& object, const char* key, const std::string& where, double low, double high,
              std::optional<double> fallback = std::nullopt)
{
    if (fallback && !object.contains(key)) {
        return *fallback;
    }
    return numberOf(member(object, key, where), where + "." + key, low, high);
}

// Goes through double, so 3.0 is accepted as 3 and 2.5 is refused. The range check in number()
// runs before the cast and keeps the value within int.
int integer(const json& object, const char* key, const std::string& where, int low, int high,
            std::optional<int> fallback = std::nullopt)
{
    const double d = number(object, key, where, low, high, fallback);
    if (d != std::floor(d)) {
        fail(where + "." + key + " is not a whole number");
    }
    return static_cast<int>(d);
}

std::string text(const json& object, const char* key, const std::string& where)
{
    const json& v = member(object, key, where);
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
        fail(where + "." + key + " is not a name");
    }
    return v.get<std::string>();
}

// Only an absent key gives the fallback; a null, a 0 or a quoted "true" is an error.
bool flag(const json& object, const char* key, const std::string& where, bool fallback)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    if (!it->is_boolean()) {
        fail(where + "." + key + " is not true or false");
    }
    return it->get<bool>();
}

AtlasConfig parseAtlas(const json& a, const std::string& where)
{
    if (!a.is_object()) {
        fail(where + " is not an object");
    }
    AtlasConfig atlas;
    atlas.image = text(a, "image", where);
    // At least five characters means a name before the extension: "a.png" passes and ".png" does
    // not. Separators and ".." are refused so that the name can't lead to another directory, which
    // also rules out "a..png".
    if (atlas.image.size() < 5 || atlas.image.substr(atlas.image.size() - 4) != ".png" ||
        atlas.image.find_first_of("/\\") != std::string::npos ||
        atlas.image.find("..") != std::string::npos) {
        fail(where + ".image must be a plain file name ending in .png");
    }
    atlas.scale = number(a, "scale", where, 1e-3, 1e3, 1.0);
    atlas.contentScaleFactor = number(a, "contentScaleFactor", where, 1e-3, 1e3, 1.0);
    atlas.width = integer(a, "width", where, 1, kMaxAtlasSide);
    atlas.height = integer(a, "height", where, 1, kMaxAtlasSide);
    for (const auto& [name, r] : objectAt(a, "regions", where).items()) {
        const std::string at = where + ".regions." + name;
        if (!r.is_object()) {
            fail(at + " is not an object");
        }
        AtlasRegion region;
        // The corner is read before the size, because it limits the size: in an atlas 256 wide, a
        // region at x = 200 may be at most 56 wide. A region of zero width or height is accepted.
        region.x = integer(r, "x", at, 0, atlas.width);
        region.y = integer(r, "y", at, 0, atlas.height);
        region.width = integer(r, "w", at, 0, atlas.width - region.x);
        region.height = integer(r, "h", at, 0, atlas.height - region.y);
        region.pivotX = number(r, "pivotX", at, -1e6, 1e6, 0.0);
        region.pivotY = number(r, "pivotY", at, -1e6, 1e6, 0.0);
        atlas.regions.emplace(name, region);
    }
    return atlas;
}

// Each entry is bounded as well as counted; the messages name the matrix as a whole, not the entry
// at fault.
Matrix2D matrixOf(const json& m, const std::string& where)
{
    if (!m.is_array() || m.size() != 6) {
        fail(where + ".matrix is not six numbers");
    }
    std::array<double, 6> v{};
    for (std::size_t i = 0; i < 6; ++i) {
        v[i] = numberOf(m[i], where + ".matrix", -1e7, 1e7);
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Holds the configuration while it is built. An instance parses one text: run() moves config_ out
// at the end, and cells_ adds up over all clips of the bundle.
class Parser {
public:
    BundleConfig run(std::string_view textIn)
    {
        // With exceptions turned off, a syntax error gives a discarded value, which is reported as
        // an Error like other bad content.
        const json root = json::parse(textIn.begin(), textIn.end(), nullptr, false);
        if (root.is_discarded() || !root.is_object()) {
            fail("not a JSON object");
        }
        // The contains() test must come first, as operator[] on a const object requires the key to
        // exist.
        if (!root.contains("format") || root["format"] != BundleConfig::kFormat) {
            fail("not a timeline bundle");
        }
        if (integer(root, "version", "bundle", 0, 1 << 20) != BundleConfig::kVersion) {
            fail("unsupported version");
        }
        config_.frameRate = number(root, "frameRate", "bundle", 1, 240, 30.0);
        const json& atlases = member(root, "atlases", "bundle");
        if (!atlases.is_array() || atlases.size() > 256) {
            fail("atlases is not a list of at most 256");
        }
        for (std::size_t i = 0; i < atlases.size(); ++i) {
            config_.atlases.push_back(parseAtlas(atlases[i], "atlases[" + std::to_string(i) + "]"));
        }
        for (const auto& [name, g] : objectAt(root, "timelines", "bundle").items()) {
            parseGroup(name, g);
        }
        // Runs after all groups are read, when each clip name that a child uses is known to exist
        // in its group.
        checkNesting();
        return std::move(config_);
    }

private:
    // Gives the index of a region name in regionNames, adding the name on first use, so equal
    // names share one index across all groups. The name must be in at least one atlas, but need
    // not be in every one.
    int regionRef(const std::string& name, const std::string& where)
    {
        const bool known = std::any_of(config_.atlases.begin(), config_.atlases.end(),
                                       [&](const AtlasConfig& a) { return a.regions.contains(name); });
        if (!known) {
            fail(where + " names region \"" + name + "\" of no atlas");
        }
        if (const auto i = config_.regionIndex(name)) {
            return *i;
        }
        config_.regionNames.push_back(name);
        return static_cast<int>(config_.regionNames.size() - 1);
    }

    void parseGroup(const std::string& name, const json& g)
    {
        const std::string where = "timelines." + name;
        if (!g.is_object()) {
            fail(where + " is not an object");
        }
        TimelineGroup group;
        if (g.contains("regions")) {
            const json& regions = g["regions"];
            if (!regions.is_array()) {
                fail(where + ".regions is not a list");
            }
            // These names enter the shared table too, even if no clip shows them. The group keeps
            // the names themselves, not the indices.
            for (const json& r : regions) {
                if (!r.is_string()) {
                    fail(where + ".regions holds a non-name");
                }
                regionRef(r.get<std::string>(), where + ".regions");
                group.regions.push_back(r.get<std::string>());
            }
        }
        for (const auto& [linkage, c] : objectAt(g, "clips", where).items()) {
            group.clips.emplace(linkage, parseClip(linkage, c, where + ".clips." + linkage));
        }
        // Checked only once every clip of the group is read, so a child may name a clip that is
        // read after its own. Clips of other groups don't count.
        for (const auto& [linkage, clip] : group.clips) {
            for (const ChildDef& child : clip.children) {
                if (child.kind == ChildDef::Kind::Clip && !group.clips.contains(child.clip)) {
                    fail(where + ".clips." + linkage + ": child " + child.name + " names unknown clip \"" +
                         child.clip + "\"");
                }
            }
        }
        config_.timelines.emplace(name, std::move(group));
    }

    ClipDef parseClip(const std::string& linkage, const json& c, const std::string& where)
    {
        if (!c.is_object()) {
            fail(where + " is not an object");
        }
        ClipDef clip;
        clip.linkage = linkage;
        clip.frameCount = integer(c, "frames", where, 1, kMaxFrames);
        if (c.contains("labels")) {
            for (const auto& [label, f] : objectAt(c, "labels", where).items()) {
                clip.labels.emplace(
                    label, static_cast<int>(numberOf(f, where + ".labels." + label, 1, clip.frameCount)));
            }
        }
        if (c.contains("sequences")) {
            for (const auto& [name, s] : objectAt(c, "sequences", where).items()) {
                const std::string at = where + ".sequences." + name;
                if (!s.is_object()) {
                    fail(at + " is not an object");
                }
                SequenceDef seq;
                // The start is the lower bound of the end, so a sequence covers at least one
                // frame; equal values make a sequence of one frame.
                seq.start = integer(s, "start", at, 1, clip.frameCount);
                seq.end = integer(s, "end", at, seq.start, clip.frameCount);
                seq.loop = flag(s, "loop", at, false);
                clip.sequences.emplace(name, seq);
            }
        }
        const json& children = member(c, "children", where);
        if (!children.is_array()) {
            fail(where + ".children is not a list");
        }
        // Counted before the resize below, so an oversized clip fails without its table being
        // allocated. The limit itself is allowed: 40 children over 100000 frames make exactly
        // 4000000 cells, and any further cell in the bundle fails.
        cells_ += children.size() * static_cast<std::size_t>(clip.frameCount);
        if (cells_ > kMaxCells) {
            fail(where + ": too many frames of children");
        }
        clip.states.resize(children.size() * static_cast<std::size_t>(clip.frameCount));
        for (std::size_t i = 0; i < children.size(); ++i) {
            parseChild(clip, i, children[i], where + ".children[" + std::to_string(i) + "]");
        }
        return clip;
    }

    // Expands a child's keys into its column of the state table. The state in hand is written out
    // only when the next key shows where it ends. With five frames and keys on 2 and 4, the first
    // key fills row 0 with the hidden starting state, the second fills rows 1 and 2 with the state
    // of key 2, and the last fill puts the state of key 4 in rows 3 and 4.
    void parseChild(ClipDef& clip, std::size_t index, const json& c, const std::string& where)
    {
        if (!c.is_object()) {
            fail(where + " is not an object");
        }
        ChildDef child;
        child.name = text(c, "name", where);
        int region = -1;
        // Equal results mean that both keys are there or neither is.
        if (c.contains("image") == c.contains("clip")) {
            fail(where + " must name exactly one of image and clip");
        }
        if (c.contains("image")) {
            region = regionRef(text(c, "image", where), where);
        } else {
            child.kind = ChildDef::Kind::Clip;
            child.clip = text(c, "clip", where);
            child.playing = flag(c, "playing", where, true);
        }
        clip.children.push_back(child);

        const json& keys = member(c, "keys", where);
        if (!keys.is_array()) {
            fail(where + ".keys is not a list");
        }
        // Starts hidden, with alpha 1, so a child can't be seen before its first key. A clip child
        // keeps region -1 throughout.
        ChildState state;
        state.region = region;
        int previous = 0; // row where the state in hand starts
        int lastKey = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const json& key = keys[k];
            const std::string at = where + ".keys[" + std::to_string(k) + "]";
            if (!key.is_object()) {
                fail(at + " is not an object");
            }
            // The lower bound makes key frames strictly rising, so duplicates are refused. After a
            // key on the last frame the range is empty and any further key fails.
            const int frame = integer(key, "frame", at, lastKey + 1, clip.frameCount);
            lastKey = frame;
            fill(clip, index, previous, frame - 1, state);
            // Visibility does not carry over from the key before: a key that leaves it out shows
            // the child. Matrix, alpha and region do carry over when left out.
            state.visible = flag(key, "visible", at, true);
            if (key.contains("matrix")) {
                state.matrix = matrixOf(key["matrix"], at);
            }
            state.alpha = number(key, "alpha", at, 0, 1, state.alpha);
            if (key.contains("region")) {
                if (child.kind != ChildDef::Kind::Image) {
                    fail(at + ": a clip child has no region");
                }
                state.region = regionRef(text(key, "region", at), at);
            }
            previous = frame - 1;
        }
        // The last state holds to the end of the clip. Without keys this fills the whole column
        // with the hidden state.
        fill(clip, index, previous, clip.frameCount, state);
    }

    // Rows from..to-1 (frames from+1..to) hold `state`.
    static void fill(ClipDef& clip, std::size_t child, int from, int to, const ChildState& state)
    {
        for (int row = from; row < to; ++row) {
            clip.states[static_cast<std::size_t>(row) * stride(clip) + child] = state;
        }
    }

    // The number of children per row, taken from the size of the table, because clip.children is
    // still growing while this is used. With 3 children over 10 frames the table has 30 cells and
    // the stride is 3 from the first child on. For the same reason stateAt(), which multiplies by
    // children.size(), finds the right cells only after the last child is added.
    static std::size_t stride(const ClipDef& clip)
    {
        return clip.states.size() / static_cast<std::size_t>(clip.frameCount);
    }

    // Follows nested clips down from every clip of a group. The starting clip has depth 0, so a
    // chain of 33 clips passes and a 34th fails. A cycle needs no test of its own: its depth grows
    // until it passes the limit. The lookup with at() relies on parseGroup() having checked the
    // names.
    void checkNesting() const
    {
        for (const auto& timeline : config_.timelines) {
            const std::string& groupName = timeline.first;
            const auto& group = timeline.second;
            std::function<void(const ClipDef&, int)> visit = [&](const ClipDef& clip, int depth) {
                if (depth > kMaxNesting) {
                    fail("timelines." + groupName + ": clips nest too deep or in a cycle at " + clip.linkage);
                }
                for (const ChildDef& child : clip.children) {
                    if (child.kind == ChildDef::Kind::Clip) {
                        visit(group.clips.at(child.clip), depth + 1);
                    }
                }
            };
            for (const auto& [linkage, clip] : group.clips) {
                visit(clip, 0);
            }
        }
    }

    BundleConfig config_;
    std::size_t cells_ = 0;
};

// Reverses the expansion of parseChild(): walks each child's column and writes a key where the
// state differs from the last one written. Labels and sequences are left out when empty, as the
// parser treats them as optional.
json serializeClip(const BundleConfig& config, const ClipDef& clip)
{
    json c = json::object();
    c["frames"] = clip.frameCount;
    if (!clip.labels.empty()) {
        c["labels"] = clip.labels;
    }
    if (!clip.sequences.empty()) {
        json seqs = json::object();
        for (const auto& [name, s] : clip.sequences) {
            seqs[name] = {{"start", s.start}, {"end", s.end}, {"loop", s.loop}};
        }
        c["sequences"] = seqs;
    }
    json children = json::array();
    for (std::size_t i = 0; i < clip.children.size(); ++i) {
        const ChildDef& def = clip.children[i];
        json child = {{"name", def.name}};
        // The region on frame 1 becomes the child's image, which the parser takes as the region
        // before any key. An index outside regionNames makes at() throw.
        const ChildState& first = clip.stateAt(1, i);
        if (def.kind == ChildDef::Kind::Image) {
            child["image"] = config.regionNames.at(static_cast<std::size_t>(first.region));
        } else {
            child["clip"] = def.clip;
            child["playing"] = def.playing;
        }
        json keys = json::array();
        // Points at the state of the last key written, and is null until there is one. Skipped
        // frames equal that state, so comparing with it is the same as comparing with the previous
        // frame.
        const ChildState* last = nullptr;
        ChildState hidden;
        hidden.region = first.region;
        for (int f = 1; f <= clip.frameCount; ++f) {
            const ChildState& s = clip.stateAt(f, i);
            const ChildState& before = last ? *last : hidden;
            if (last && s.visible == before.visible && s.alpha == before.alpha && s.matrix == before.matrix &&
                s.region == before.region) {
                continue;
            }
            // The parser starts each child in this hidden state, so leading frames like it need no
            // key. A hidden frame with another alpha or matrix does get one, or those values would
            // be lost.
            if (!last && !s.visible && s.alpha == 1 && s.matrix == Matrix2D{}) {
                continue; // hidden before the first key
            }
            // Visibility, alpha and matrix go into every key, so a reader needs no earlier key for
            // them.
            json key = {
                {"frame", f},
                {"visible", s.visible},
                {"alpha", s.alpha},
                {"matrix", {s.matrix.a, s.matrix.b, s.matrix.c, s.matrix.d, s.matrix.tx, s.matrix.ty}}};
            // The region is written only when it changes, since the parser carries it over. For
            // the first key it is compared with the child's image: if frames 1 to 3 show one
            // region and frame 4 another, only the key on frame 4 names a region.
            if (def.kind == ChildDef::Kind::Image && s.region != before.region) {
                key["region"] = config.regionNames.at(static_cast<std::size_t>(s.region));
            }
            keys.push_back(key);
            last = &s;
        }
        child["keys"] = keys;
        children.push_back(child);
    }
    c["children"] = children;
    return c;
}

} // namespace

BundleConfig BundleConfig::parse(std::string_view text)
{
    return Parser().run(text);
}

// A linear search for the first match. The parser calls it before adding a name, which keeps the
// names in a parsed configuration unique.
std::optional<int> BundleConfig::regionIndex(const std::string& name) const
{
    const auto it = std::find(regionNames.begin(), regionNames.end(), name);
    if (it == regionNames.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - regionNames.begin());
}

// Values with defaults, such as scales and pivots, are written out in full. The regionNames table
// is not written: states refer to it by index, and the file holds the names instead, from which
// parsing builds the table anew.
std::string BundleConfig::serialize() const
{
    json root = {{"format", kFormat}, {"version", kVersion}, {"frameRate", frameRate}};
    json atlasList = json::array();
    for (const AtlasConfig& a : atlases) {
        json regions = json::object();
        for (const auto& [name, r] : a.regions) {
            regions[name] = {{"x", r.x},      {"y", r.y},           {"w", r.width},
                             {"h", r.height}, {"pivotX", r.pivotX}, {"pivotY", r.pivotY}};
        }
        atlasList.push_back({{"image", a.image},
                             {"scale", a.scale},
                             {"contentScaleFactor", a.contentScaleFactor},
                             {"width", a.width},
                             {"height", a.height},
                             {"regions", regions}});
    }
    root["atlases"] = atlasList;
    json groups = json::object();
    for (const auto& [name, g] : timelines) {
        json clips = json::object();
        for (const auto& [linkage, clip] : g.clips) {
            clips[linkage] = serializeClip(*this, clip);
        }
        groups[name] = {{"regions", g.regions}, {"clips", clips}};
    }
    root["timelines"] = groups;
    return root.dump(1);
}

} // namespace vesk::engine
