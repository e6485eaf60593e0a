/*
 * Turns XML key values into small value objects and works out the colour a blend shows at less
 * than full rate. Each parse method takes text or flags from named child elements through
 * LoaderUtil, or, for a curve, numbers from the element's own text, and fills its object in one
 * go. effectiveColor splits the packed colour into channels, fades them by the rate and packs them
 * again through toByte.
 */
#include "vesk/sspjplayer/data/CellRef.hpp"
#include "vesk/sspjplayer/data/ColorBlend.hpp"
#include "vesk/sspjplayer/data/Curve.hpp"
#include "vesk/sspjplayer/data/InheritFlags.hpp"
#include "vesk/sspjplayer/data/Instance.hpp"
#include "vesk/sspjplayer/data/LoaderUtil.hpp"
#include "vesk/sspjplayer/data/VertexAnime.hpp"

#include "engine/app/Error.hpp"

#include <cmath>

namespace vesk::sspjplayer {

CellRef CellRef::parse(const pugi::xml_node& value)
{
    return {LoaderUtil::parseInt(LoaderUtil::childText(value, "mapId")),
            std::string(LoaderUtil::childText(value, "name"))};
}

Instance Instance::parse(const pugi::xml_node& value)
{
    Instance result;
    result.loopNum = LoaderUtil::parseInt(LoaderUtil::childText(value, "loopNum"));
    result.startLabel = LoaderUtil::childText(value, "startLabel");
    result.startOffset = LoaderUtil::parseInt(LoaderUtil::childText(value, "startOffset"));
    result.endLabel = LoaderUtil::childText(value, "endLabel");
    result.endOffset = LoaderUtil::parseInt(LoaderUtil::childText(value, "endOffset"));
    result.speed = LoaderUtil::parseNumber(LoaderUtil::childText(value, "speed"));
    // Only the number 1 turns this on; any other number leaves it off.
    result.infinity = LoaderUtil::parseInt(LoaderUtil::childText(value, "infinity")) == 1;
    return result;
}

std::shared_ptr<const InheritFlags> InheritFlags::parse(const pugi::xml_node& rates)
{
    return std::make_shared<const InheritFlags>(
        InheritFlags{LoaderUtil::childBool(rates, "ALPH"), LoaderUtil::childBool(rates, "HIDE")});
}

ColorBlend ColorBlend::parse(const pugi::xml_node& value)
{
    const BlendType& type = BlendType::parse(LoaderUtil::childText(value, "blendType"));
    const pugi::xml_node color = value.child("color");
    // The flag is true only for the exact text "whole"; any other target gives false.
    return {type, LoaderUtil::childText(value, "target") == "whole",
            LoaderUtil::parseArgb2Color(LoaderUtil::childText(color, "rgba")),
            LoaderUtil::parseNumber(LoaderUtil::childText(color, "rate"))};
}

namespace {

// A channel in 0..1 back to a byte, rounded half up; out-of-range values are clamped.
std::uint32_t toByte(double channel)
{
    const double scaled = std::floor(channel * 255 + 0.5);
    // Written as a negated test so that NaN, which fails the comparison, also becomes 0 and never
    // reaches the cast, where it would be undefined behaviour.
    if (!(scaled > 0)) {
        return 0;
    }
    return scaled >= 255 ? 255U : static_cast<std::uint32_t>(scaled);
}

double channelOf(std::uint32_t color, int shift)
{
    return static_cast<double>((color >> shift) & 0xFFU) / 255;
}

} // namespace

std::uint32_t ColorBlend::effectiveColor() const
{
    // At full rate the colour needs no fading, and for Mul it comes back unchanged at any rate.
    if (rate_ >= 1 || *blendType_ == BlendType::Mul) {
        return color_;
    }
    double a = channelOf(color_, 24);
    double r = channelOf(color_, 16);
    double g = channelOf(color_, 8);
    double b = channelOf(color_, 0);
    const double keep = 1 - rate_;
    // Mix fades all four channels towards 1, opaque white: at rate 0.25 a channel of 0 becomes
    // 0.75, which is byte 191.
    if (*blendType_ == BlendType::Mix) {
        a = a * rate_ + keep;
        r = r * rate_ + keep;
        g = g * rate_ + keep;
        b = b * rate_ + keep;
    } else {
        // The other types fade towards opaque black: at rate 0.25 a red of 1 becomes 0.25, byte
        // 64, while an alpha of 0 rises to 0.75, byte 191.
        a = a * rate_ + keep;
        r *= rate_;
        g *= rate_;
        b *= rate_;
    }
    return toByte(a) << 24 | toByte(r) << 16 | toByte(g) << 8 | toByte(b);
}

VertexAnime VertexAnime::parse(const pugi::xml_node& value)
{
    // The order here must match the indexes that lt, rt, lb and rb read.
    return VertexAnime({LoaderUtil::parsePoint(LoaderUtil::childText(value, "LT")),
                        LoaderUtil::parsePoint(LoaderUtil::childText(value, "RT")),
                        LoaderUtil::parsePoint(LoaderUtil::childText(value, "LB")),
                        LoaderUtil::parsePoint(LoaderUtil::childText(value, "RB"))});
}

Curve Curve::parse(const pugi::xml_node& curve)
{
    const std::vector<double> fields = LoaderUtil::parseVector(curve.text().get());
    // Numbers after the fourth are ignored, and the last two members of the curve start at 0.
    if (fields.size() < 4) {
        throw engine::Error("invalid curve parameter");
    }
    return Curve{fields[0], fields[1], fields[2], fields[3], 0, 0};
}

} // namespace vesk::sspjplayer
