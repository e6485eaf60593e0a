/*
 * Reads an emitter configuration from XML. parse finds the root element and lets Reader overwrite
 * the fields of a default ParticleConfig, so whatever the document omits keeps its default. Text
 * becomes a number only in number, and each failure ends in fail, which throws, so a caller never
 * gets a half-read configuration. The result passes validate before it is returned.
 */
#include "engine/particles/ParticleConfig.hpp"

#include "engine/app/Error.hpp"

#include <pugixml.hpp>

#include <cmath>
#include <string>

namespace vesk::engine {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw Error("Invalid particle config: " + what);
}

// The fallback stands in only for an absent attribute; one that is present but empty or malformed
// throws.
double number(const pugi::xml_node& node, const char* attribute, double fallback)
{
    const pugi::xml_attribute a = node.attribute(attribute);
    if (!a) {
        return fallback;
    }
    const std::string text = a.value();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end must be the text's end: "12px"
    // stops after the 2 and fails. The finite check refuses "nan", "inf" and overflowing values
    // such as 1e999, which strtod itself accepts.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
        fail(std::string(node.name()) + " is not a number");
    }
    return v;
}

class Reader {
public:
    explicit Reader(const pugi::xml_node& root) : root_(root) {}

    // out is both the fallback and the result, so a missing element or attribute leaves it
    // unchanged.
    void value(const char* name, double& out) const
    {
        if (const auto n = root_.child(name)) {
            out = number(n, "value", out);
        }
    }
    void point(const char* name, double& x, double& y) const
    {
        if (const auto n = root_.child(name)) {
            x = number(n, "x", x);
            y = number(n, "y", y);
        }
    }
    void color(const char* name, ParticleColor& c) const
    {
        if (const auto n = root_.child(name)) {
            c = {number(n, "red", c.r), number(n, "green", c.g), number(n, "blue", c.b),
                 number(n, "alpha", c.a)};
        }
    }
    void integer(const char* name, int& out, double low, double high) const
    {
        double v = out;
        value(name, v);
        // Checked while still a double, since casting a value beyond int's range is undefined. A
        // fraction inside the range is then cut off: 99.9 becomes 99.
        if (v < low || v > high) {
            fail(std::string(name) + " out of range");
        }
        out = static_cast<int>(v);
    }

private:
    pugi::xml_node root_;
};

} // namespace

ParticleConfig ParticleConfig::parse(std::string_view xml)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        fail("not XML");
    }
    const pugi::xml_node root = doc.child("particleEmitterConfig");
    if (!root) {
        fail("no particleEmitterConfig element");
    }
    const Reader r(root);
    ParticleConfig c;
    // Read as an int first, so that an unknown type is refused before it becomes an enum value.
    int type = 0;
    r.integer("emitterType", type, 0, 1);
    c.emitterType = static_cast<EmitterType>(type);
    r.point("sourcePosition", c.sourceX, c.sourceY);
    r.point("sourcePositionVariance", c.sourceVarianceX, c.sourceVarianceY);
    // Element names are matched exactly, capitals included: note LifeSpan here and Lifespan in the
    // next name. A name that does not match raises no error and leaves the default.
    r.value("particleLifeSpan", c.lifespan);
    r.value("particleLifespanVariance", c.lifespanVariance);
    r.value("angle", c.angle);
    r.value("angleVariance", c.angleVariance);
    r.value("speed", c.speed);
    r.value("speedVariance", c.speedVariance);
    r.point("gravity", c.gravityX, c.gravityY);
    r.value("radialAcceleration", c.radialAcceleration);
    r.value("radialAccelVariance", c.radialAccelerationVariance);
    r.value("tangentialAcceleration", c.tangentialAcceleration);
    r.value("tangentialAccelVariance", c.tangentialAccelerationVariance);
    r.value("maxRadius", c.maxRadius);
    r.value("maxRadiusVariance", c.maxRadiusVariance);
    r.value("minRadius", c.minRadius);
    r.value("minRadiusVariance", c.minRadiusVariance);
    r.value("rotatePerSecond", c.rotatePerSecond);
    r.value("rotatePerSecondVariance", c.rotatePerSecondVariance);
    r.value("startParticleSize", c.startSize);
    r.value("startParticleSizeVariance", c.startSizeVariance);
    r.value("finishParticleSize", c.endSize);
    // Both spellings are accepted. The second read falls back on the first one's value, so either
    // works alone, and the lower-case one wins if both are present.
    r.value("FinishParticleSizeVariance", c.endSizeVariance);
    r.value("finishParticleSizeVariance", c.endSizeVariance);
    r.value("rotationStart", c.rotationStart);
    r.value("rotationStartVariance", c.rotationStartVariance);
    r.value("rotationEnd", c.rotationEnd);
    r.value("rotationEndVariance", c.rotationEndVariance);
    r.color("startColor", c.startColor);
    r.color("startColorVariance", c.startColorVariance);
    r.color("finishColor", c.endColor);
    r.color("finishColorVariance", c.endColorVariance);
    r.integer("maxParticles", c.maxParticles, 0, kMaxParticlesLimit);
    r.value("duration", c.duration);
    r.integer("blendFuncSource", c.blendSource, 0, 0xFFFF);
    r.integer("blendFuncDestination", c.blendDestination, 0, 0xFFFF);
    // Needed even after the range checks above, because the life span values were read without
    // limits.
    c.validate();
    return c;
}

void ParticleConfig::validate() const
{
    // Repeats the limit from parse for fields set by hand.
    if (maxParticles < 0 || maxParticles > kMaxParticlesLimit) {
        fail("maxParticles out of range");
    }
    if (lifespan < 0 || lifespanVariance < 0) {
        fail("particleLifeSpan out of range");
    }
    // An enum class can hold any int through a cast, so the type is checked as well.
    if (emitterType != EmitterType::Gravity && emitterType != EmitterType::Radial) {
        fail("emitterType out of range");
    }
}

} // namespace vesk::engine
