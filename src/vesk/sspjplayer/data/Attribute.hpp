#pragma once
// One attribute track of a part animation: the kept keys of one kind, each with its frame,
// value, interpolation type and, for Bezier keys, its curve. Runs of equal keys are folded at
// parse time to their first and last key.

#include "vesk/sspjplayer/data/AttributeKind.hpp"
#include "vesk/sspjplayer/data/CellRef.hpp"
#include "vesk/sspjplayer/data/ColorBlend.hpp"
#include "vesk/sspjplayer/data/Curve.hpp"
#include "vesk/sspjplayer/data/Instance.hpp"
#include "vesk/sspjplayer/data/InterpolationType.hpp"
#include "vesk/sspjplayer/data/VertexAnime.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vesk::sspjplayer {

// A key's value: a number (also PRIO, which may be NaN), HIDE's Boolean, or a value record.
using AttributeValue = std::variant<double, bool, CellRef, ColorBlend, VertexAnime, Instance>;

class Attribute {
public:
    struct Key {
        std::int32_t time = 0;
        AttributeValue value;
        const InterpolationType* ipType = &InterpolationType::None;
        std::optional<Curve> curve;
    };

    // From an "attribute" element; null when it has no key (no track). Throws the errors of the
    // tag, the interpolation types, the curves and the values, and an ArgumentError for keys in
    // descending frame order.
    [[nodiscard]] static std::shared_ptr<const Attribute> parseXml(const pugi::xml_node& elem);
    // The same for an element whose tag has been read as `kind`.
    [[nodiscard]] static std::shared_ptr<const Attribute> parseXml(const pugi::xml_node& elem,
                                                                   const AttributeKind& kind);

    [[nodiscard]] const AttributeKind& kind() const { return *kind_; }
    // The frames of the kept keys, ascending; a frame may stand twice.
    [[nodiscard]] const std::vector<std::int32_t>& times() const { return times_; }
    // The kept keys in the order of times(); keys that share a frame all hold the later key.
    [[nodiscard]] const std::vector<Key>& keys() const { return keys_; }

    // The value of the last key at or before `time`; null when the first key lies after it.
    [[nodiscard]] const AttributeValue* findLeftKey(std::int32_t time) const;
    // The value of the first key at or after `time`; null when every key lies before it.
    [[nodiscard]] const AttributeValue* findRightKey(std::int32_t time) const;

    // Typed forms of findLeftKey: null also when the value has another type.
    template <typename T>
    [[nodiscard]] const T* findLeft(std::int32_t time) const
    {
        const AttributeValue* value = findLeftKey(time);
        return value ? std::get_if<T>(value) : nullptr;
    }

private:
    explicit Attribute(const AttributeKind& kind) : kind_(&kind) {}
    void append(Key key);

    const AttributeKind* kind_;
    std::vector<std::int32_t> times_;
    std::vector<Key> keys_;
};

} // namespace vesk::sspjplayer
