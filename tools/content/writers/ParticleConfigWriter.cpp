/*
 * Turns a JSON object into emitter XML, driven by the kElements table, which holds the accepted
 * names, the shape of each value, its limits and the output order. write() first rejects unknown
 * keys, then walks the table and hands each setting present to writeElement(), which checks the
 * value by shape and writes it as attributes. Problems go to failDescription(), and the code after
 * such a call relies on it not returning. A new setting of an existing shape needs only a table
 * row.
 */
#include "content/writers/ParticleConfigWriter.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace vesk::content {
namespace {

// The shape selects both the JSON form accepted and the attributes written: "x" and "y" for Point,
// four channels for Colour, "name" for Texture, and "value" for the rest.
enum class Shape { Value, Point, Colour, Integer, Type, Texture };

// The limits are inclusive and default to unbounded. They are read only by numberOf(), so on a
// Texture, Type or Colour row they would have no effect.
struct Element {
    const char* name;
    Shape shape;
    double low = -HUGE_VAL;
    double high = HUGE_VAL;
};

// The reader's elements, in the order particle designers write them.
const std::array kElements = {
    Element{"texture", Shape::Texture},
    Element{"sourcePosition", Shape::Point},
    Element{"sourcePositionVariance", Shape::Point},
    Element{"speed", Shape::Value},
    Element{"speedVariance", Shape::Value},
    Element{"particleLifeSpan", Shape::Value, 0},
    Element{"particleLifespanVariance", Shape::Value, 0},
    Element{"angle", Shape::Value},
    Element{"angleVariance", Shape::Value},
    Element{"gravity", Shape::Point},
    Element{"radialAcceleration", Shape::Value},
    Element{"tangentialAcceleration", Shape::Value},
    Element{"radialAccelVariance", Shape::Value},
    Element{"tangentialAccelVariance", Shape::Value},
    Element{"startColor", Shape::Colour},
    Element{"startColorVariance", Shape::Colour},
    Element{"finishColor", Shape::Colour},
    Element{"finishColorVariance", Shape::Colour},
    Element{"maxParticles", Shape::Integer, 0, ParticleConfigWriter::kMaxParticles},
    Element{"startParticleSize", Shape::Value},
    Element{"startParticleSizeVariance", Shape::Value},
    Element{"finishParticleSize", Shape::Value},
    Element{"finishParticleSizeVariance", Shape::Value},
    Element{"duration", Shape::Value},
    Element{"emitterType", Shape::Type},
    Element{"maxRadius", Shape::Value},
    Element{"maxRadiusVariance", Shape::Value},
    Element{"minRadius", Shape::Value},
    Element{"minRadiusVariance", Shape::Value},
    Element{"rotatePerSecond", Shape::Value},
    Element{"rotatePerSecondVariance", Shape::Value},
    Element{"blendFuncSource", Shape::Integer, 0, 0xFFFF},
    Element{"blendFuncDestination", Shape::Integer, 0, 0xFFFF},
    Element{"rotationStart", Shape::Value},
    Element{"rotationStartVariance", Shape::Value},
    Element{"rotationEnd", Shape::Value},
    Element{"rotationEndVariance", Shape::Value},
};

// The classic locale keeps the decimal separator a point whatever the global locale is. Nine
// significant digits turn 128 / 255 into "0.501960784"; very small or large values come out in
// exponent form, such as "1e-05".
std::string numberText(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(9);
    out << v;
    return out.str();
}

double numberOf(const Element& e, const Json& v, const char* what = "a number")
{
    // The type test comes first, since get<double>() on a value that is not a number would raise
    // the JSON library's own error instead of one naming the setting.
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        failDescription(std::string(e.name) + " takes " + what + ", not " + v.dump());
    }
    const double d = v.get<double>();
    // For particleLifeSpan, with a low limit of 0, the value 0 passes and -1 is refused.
    if (d < e.low || d > e.high) {
        failDescription(std::string(e.name) + " is out of range (" + v.dump() + ")");
    }
    return d;
}

// Both coordinates go through numberOf() with the same element, so a limit given on a Point row
// would apply to x and y alike.
void writePoint(const Element& e, const Json& v, pugi::xml_node node)
{
    if (!v.is_array() || v.size() != 2) {
        failDescription(std::string(e.name) + " takes [x, y]");
    }
    node.append_attribute("x") = numberText(numberOf(e, v[0])).c_str();
    node.append_attribute("y") = numberText(numberOf(e, v[1])).c_str();
}

// "#RRGGBB", "#RRGGBBAA" or [red, green, blue, alpha] from 0 to 1.
void writeColour(const Element& e, const Json& v, pugi::xml_node node)
{
    std::array<double, 4> c{};
    if (v.is_string()) {
        const Rgba rgba = parseColour(v.get<std::string>());
        for (std::size_t i = 0; i < 4; ++i) {
            // Text colours hold channels from 0 to 255 and are scaled to the 0 to 1 range the
            // array form uses: 255 becomes 1 and 51 becomes 0.2.
            c[i] = rgba[i] / 255.0;
        }
    } else if (v.is_array() && v.size() == 4) {
        // A stand-alone element supplies the 0 to 1 limits while keeping the setting's name, so an
        // error message still names the colour at fault.
        const Element channel{e.name, Shape::Value, 0, 1};
        for (std::size_t i = 0; i < 4; ++i) {
            c[i] = numberOf(channel, v[i], "channels from 0 to 1");
        }
    } else {
        failDescription(std::string(e.name) + " takes a colour text or [r, g, b, a]");
    }
    const char* names[] = {"red", "green", "blue", "alpha"};
    for (std::size_t i = 0; i < 4; ++i) {
        node.append_attribute(names[i]) = numberText(c[i]).c_str();
    }
}

// The node is added before its value is checked. That leaves no partial output, because a failure
// abandons the whole document before write() serializes it.
void writeElement(const Element& e, const Json& v, pugi::xml_node root)
{
    pugi::xml_node node = root.append_child(e.name);
    switch (e.shape) {
    case Shape::Texture:
        if (!v.is_string() || v.get<std::string>().empty()) {
            failDescription("texture takes a file name");
        }
        node.append_attribute("name") = v.get<std::string>().c_str();
        break;
    case Shape::Point:
        writePoint(e, v, node);
        break;
    case Shape::Colour:
        writeColour(e, v, node);
        break;
    case Shape::Integer:
        // A number held as floating point is refused even when it has no fraction, such as 500.0.
        // The range is checked afterwards by numberOf(), so 100001 for maxParticles gets past this
        // test and fails there.
        if (!v.is_number_integer()) {
            failDescription(std::string(e.name) + " takes a whole number, not " + v.dump());
        }
        node.append_attribute("value") = numberText(numberOf(e, v)).c_str();
        break;
    case Shape::Type: {
        // Anything that is not a string becomes an empty text here, so it fails the same
        // comparison as a misspelt type.
        const std::string type = v.is_string() ? v.get<std::string>() : "";
        if (type != "gravity" && type != "radial") {
            failDescription("emitterType is \"gravity\" or \"radial\", not " + v.dump());
        }
        node.append_attribute("value") = type == "gravity" ? "0" : "1";
        break;
    }
    case Shape::Value:
        node.append_attribute("value") = numberText(numberOf(e, v)).c_str();
        break;
    }
}

} // namespace

std::string ParticleConfigWriter::write(const Json& description)
{
    if (!description.is_object()) {
        failDescription("a particle effect is a JSON object");
    }
    // Checking the keys separately is necessary because the loop below looks up only names from
    // the table and would silently skip a misspelt one. The comparison is case-sensitive:
    // "particleLifeSpan" is known, "particleLifespan" is not.
    for (const auto& item : description.items()) {
        const std::string& key = item.key();
        const bool known =
            std::any_of(kElements.begin(), kElements.end(), [&](const Element& e) { return key == e.name; });
        if (!known) {
            failDescription("no particle setting \"" + key + "\"");
        }
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("particleEmitterConfig");
    // Walking the table rather than the description fixes the order: a description giving speed
    // before texture still yields texture first. Absent settings get no element, and an empty
    // object yields a bare root.
    for (const Element& e : kElements) {
        if (const auto it = description.find(e.name); it != description.end()) {
            writeElement(e, *it, root);
        }
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace vesk::content
