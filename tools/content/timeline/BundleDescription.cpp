/*
 * Turns the JSON text of a bundle description into plain structs, filling in a default for each
 * field left out. parse walks the art, then the timelines with their clips, sequences and
 * children, and uses artOf and childOf for the leaves. Checks here concern the JSON's form and the
 * bundle's name. Whether art and clip names exist, and how keys are ordered, is left to
 * BundleWriter, which has the whole description at hand.
 */
#include "content/timeline/BundleDescription.hpp"

#include "content/art/JsonFields.hpp"
#include "engine/app/Error.hpp"

#include <nlohmann/json.hpp>

namespace vesk::content {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& what)
{
    throw engine::Error("Invalid bundle description: " + what);
}

// The fallback decides the type that is read: 1.0 reads a double and 1 an int. Strings name their
// type explicitly, because a literal would deduce a character pointer.
template <typename T>
T get(const json& object, const char* key, T fallback)
{
    return member<T>(object, key, std::move(fallback));
}

// A member object or list, or an empty one; references stay valid for a range-for.
const json& section(const json& object, const char* key, bool list = false)
{
    // Static, so the reference returned for a missing key does not dangle.
    static const json emptyObject = json::object();
    static const json emptyList = json::array();
    const auto it = object.find(key);
    if (it == object.end()) {
        return list ? emptyList : emptyObject;
    }
    if (list ? !it->is_array() : !it->is_object()) {
        fail(std::string("\"") + key + "\" has the wrong type");
    }
    return *it;
}

ArtDescription artOf(const json& a)
{
    ArtDescription out;
    out.width = get(a, "w", 1.0);
    out.height = get(a, "h", 1.0);
    out.rgba = parseColour(get<std::string>(a, "color", "#FFFFFF"));
    // Every value other than "disc" gives a rectangle.
    out.shape = get<std::string>(a, "shape", "rect") == "disc" ? ArtDescription::Shape::Disc
                                                               : ArtDescription::Shape::Rect;
    // Centring sets the default that the explicit pivots then override. With w 40, h 20 and
    // center, the pivot is 20, 10; adding pivotX 5 makes it 5, 10.
    if (get(a, "center", false)) {
        out.pivotX = out.width / 2;
        out.pivotY = out.height / 2;
    }
    out.pivotX = get(a, "pivotX", out.pivotX);
    out.pivotY = get(a, "pivotY", out.pivotY);
    // The whole art object is kept as text, so the struct stays free of JSON types; BundleWriter
    // parses it again when it paints.
    if (a.contains("layers") || a.contains("background")) {
        out.picture = a.dump();
    }
    return out;
}

ChildDescription childOf(const json& c)
{
    ChildDescription out;
    out.name = get<std::string>(c, "name", "");
    out.image = get<std::string>(c, "image", "");
    out.clip = get<std::string>(c, "clip", "");
    out.playing = get(c, "playing", true);
    for (const json& k : section(c, "keys", true)) {
        KeyDescription key;
        key.frame = get(k, "frame", 1);
        key.x = get(k, "x", 0.0);
        key.y = get(k, "y", 0.0);
        // "scale" is the default for both axes, and an axis's own field wins: scale 2 with scaleY
        // 1 gives 2 across and 1 down.
        key.scaleX = get(k, "scaleX", get(k, "scale", 1.0));
        key.scaleY = get(k, "scaleY", get(k, "scale", 1.0));
        key.rotation = get(k, "rotation", 0.0);
        key.alpha = get(k, "alpha", 1.0);
        key.visible = get(k, "visible", true);
        key.region = get<std::string>(k, "region", "");
        key.tween = get(k, "tween", false);
        out.keys.push_back(key);
    }
    return out;
}

} // namespace

BundleDescription BundleDescription::parse(std::string_view text)
{
    // Parsing without exceptions yields a discarded value for bad text, so that case ends in the
    // same engine::Error as a non-object.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        fail("not a JSON object");
    }
    BundleDescription d;
    d.name = get<std::string>(root, "name", "");
    // The name is required because the names of the bundle file and its atlases are built from it.
    if (d.name.empty()) {
        fail("no name");
    }
    d.frameRate = get(root, "frameRate", 30.0);
    d.scales = get(root, "scales", std::vector<double>{1});
    for (const auto& [name, a] : section(root, "art").items()) {
        d.art.emplace(name, artOf(a));
    }
    for (const auto& [name, t] : section(root, "timelines").items()) {
        TimelineDescription timeline;
        timeline.regions = get(t, "regions", std::vector<std::string>{});
        for (const auto& [linkage, c] : section(t, "clips").items()) {
            ClipDescription clip;
            clip.frames = get(c, "frames", 1);
            clip.labels = get(c, "labels", std::map<std::string, int>{});
            for (const auto& [seq, s] : section(c, "sequences").items()) {
                clip.sequences[seq] = {get(s, "start", 1), get(s, "end", 1), get(s, "loop", false)};
            }
            for (const json& ch : section(c, "children", true)) {
                clip.children.push_back(childOf(ch));
            }
            timeline.clips.emplace(linkage, std::move(clip));
        }
        d.timelines.emplace(name, std::move(timeline));
    }
    return d;
}

} // namespace vesk::content
