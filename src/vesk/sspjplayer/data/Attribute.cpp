/*
 * Turns an "attribute" element into a compact track and finds keys in it by frame. Each key is
 * parsed according to the track's kind, compared with the key read before it, and appended only if
 * it adds something to the track. Two parallel vectors result: times_ serves the binary searches,
 * and the index found there picks the value from keys_. They must therefore grow together, which
 * append ensures.
 */
#include "vesk/sspjplayer/data/Attribute.hpp"

#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"

#include <algorithm>
#include <string>

namespace vesk::sspjplayer {

namespace {

// The kind fixes which type the variant holds, and readers such as Attribute::findLeft depend on
// that pairing. A kind without a case of its own falls through to a plain number.
AttributeValue parseValue(const AttributeKind& kind, const pugi::xml_node& value)
{
    if (kind == AttributeKind::CELL) {
        return CellRef::parse(value);
    }
    if (kind == AttributeKind::HIDE) {
        // Only the exact text "1" means true; any other text, an empty one included, means false.
        return std::string_view(value.text().get()) == "1";
    }
    if (kind == AttributeKind::PRIO) {
        return LoaderUtil::parseIntNumber(value.text().get());
    }
    if (kind == AttributeKind::VERT) {
        return VertexAnime::parse(value);
    }
    if (kind == AttributeKind::VCOL) {
        return ColorBlend::parse(value);
    }
    if (kind == AttributeKind::IPRM) {
        return Instance::parse(value);
    }
    return LoaderUtil::parseNumber(value.text().get());
}

Attribute::Key parseKey(const AttributeKind& kind, const pugi::xml_node& elem)
{
    // One pass over the key's attributes and children instead of a lookup by name for each.
    std::string_view time;
    std::string_view ipType;
    for (const pugi::xml_attribute attr : elem.attributes()) {
        const std::string_view name = attr.name();
        // The empty() test lets the first non-empty attribute of a name win; the child loop below
        // likewise keeps the first element of each name.
        if (name == "time" && time.empty()) {
            time = attr.value();
        } else if (name == "ipType" && ipType.empty()) {
            ipType = attr.value();
        }
    }
    pugi::xml_node value;
    pugi::xml_node curve;
    for (const pugi::xml_node child : elem.children()) {
        const std::string_view name = child.name();
        if (!value && name == "value") {
            value = child;
        } else if (!curve && name == "curve") {
            curve = child;
        }
    }
    Attribute::Key key;
    key.time = LoaderUtil::parseInt(time);
    key.value = parseValue(kind, value);
    key.ipType = &InterpolationType::parse(ipType);
    // A curve is read only for Bezier, so a key has a curve exactly when its type is Bezier. The
    // folding in parseXml relies on this.
    if (*key.ipType == InterpolationType::Bezier) {
        if (!curve) {
            throw engine::Error("missing curve element");
        }
        key.curve = Curve::parse(curve);
    }
    return key;
}

// Values of the same type compare by their equality, numbers strictly (NaN never equal).
bool sameValue(const AttributeValue& a, const AttributeValue& b)
{
    return a == b;
}

} // namespace

std::shared_ptr<const Attribute> Attribute::parseXml(const pugi::xml_node& elem)
{
    return parseXml(elem, AttributeKind::parse(elem.attribute("tag").value()));
}

std::shared_ptr<const Attribute> Attribute::parseXml(const pugi::xml_node& elem, const AttributeKind& kind)
{
    // make_shared cannot reach the private constructor, hence the plain new.
    std::shared_ptr<Attribute> track(new Attribute(kind));
    const auto keyElems = elem.children("key");
    // An upper bound: folding may drop keys, but no key is appended twice.
    const auto count = static_cast<std::size_t>(std::distance(keyElems.begin(), keyElems.end()));
    track->times_.reserve(count);
    track->keys_.reserve(count);
    std::optional<Key> previous;
    bool dropped = false;
    for (const pugi::xml_node keyElem : keyElems) {
        Key key = parseKey(kind, keyElem);
        // Equal frames pass; append deals with them.
        if (previous && key.time < previous->time) {
            throw engine::ArgumentError("Key frames out of order in " + std::string(kind.name()) + ": " +
                                        std::to_string(key.time) + " after " +
                                        std::to_string(previous->time));
        }
        // Kept are the first key, each Bezier key, and each key whose type or value differs from
        // the key read just before, whether or not that one was kept.
        const bool keep = !previous || key.curve || key.ipType != previous->ipType ||
                          !sameValue(key.value, previous->value);
        // Closes a run before the change. Values 1, 1, 1, 2 at frames 0, 5, 10, 15 keep frames 0,
        // 10 and 15; without frame 10 the change to 2 would seem to start at frame 0. A run that
        // lasts to the end of the track keeps just its first key.
        if (keep && dropped) {
            track->append(*previous);
        }
        dropped = !keep;
        if (keep) {
            track->append(key);
        }
        // Must come last, since the move empties `key`, and the next round compares with it even
        // if it was dropped.
        previous = std::move(key);
    }
    if (track->keys_.empty()) {
        return nullptr;
    }
    return track;
}

void Attribute::append(Key key)
{
    // A key at the frame of the keys before it replaces what they are found with.
    for (std::size_t i = keys_.size(); i > 0 && keys_[i - 1].time == key.time; --i) {
        // With values 1 and then 2 at frame 5, both entries end up holding 2, so a search from the
        // left and one from the right agree at that frame.
        keys_[i - 1].value = key.value;
        keys_[i - 1].ipType = key.ipType;
        keys_[i - 1].curve = key.curve;
    }
    // The frame is copied out before the key is moved on the next line.
    times_.push_back(key.time);
    keys_.push_back(std::move(key));
}

const AttributeValue* Attribute::findLeftKey(std::int32_t time) const
{
    // upper_bound gives the first frame after `time`, so the entry before it is the wanted one: in
    // frames 0, 10, 15 a time of 12 finds 15 and steps back to 10. If nothing stands before it,
    // the result is null.
    const auto after = std::upper_bound(times_.begin(), times_.end(), time);
    if (after == times_.begin()) {
        return nullptr;
    }
    return &keys_[static_cast<std::size_t>(after - times_.begin() - 1)].value;
}

const AttributeValue* Attribute::findRightKey(std::int32_t time) const
{
    // lower_bound accepts an equal frame: in frames 0, 10, 15 a time of 10 gives the key at 10, 12
    // gives the one at 15, and 16 gives null.
    const auto atOrAfter = std::lower_bound(times_.begin(), times_.end(), time);
    if (atOrAfter == times_.end()) {
        return nullptr;
    }
    return &keys_[static_cast<std::size_t>(atOrAfter - times_.begin())].value;
}

} // namespace vesk::sspjplayer
