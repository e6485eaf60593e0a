#include "vesk/sspjplayer/data/AlphaBlendType.hpp"
#include "vesk/sspjplayer/data/AttributeKind.hpp"
#include "vesk/sspjplayer/data/BlendType.hpp"
#include "vesk/sspjplayer/data/InterpolationType.hpp"
#include "vesk/sspjplayer/data/PartType.hpp"
#include "vesk/sspjplayer/data/PartsSortMode.hpp"

#include "engine/app/ArgumentError.hpp"

#include <string>

namespace vesk::sspjplayer {

namespace {

template <typename T, std::size_t N>
const T& parseOrThrow(const std::array<const T*, N>& values, std::string_view text, TextCase rule,
                      const char* prefix)
{
    for (const T* value : values) {
        if (matchesName(value->name(), text, rule)) {
            return *value;
        }
    }
    throw engine::ArgumentError(prefix + std::string(text));
}

} // namespace

const PartType& PartType::parse(std::string_view text)
{
    return parseOrThrow(VALUES, text, TextCase::Lower, "Unknown type: ");
}

const PartsSortMode& PartsSortMode::parse(std::string_view text)
{
    return parseOrThrow(VALUES, text, TextCase::Lower, "Unknown mode: ");
}

const AlphaBlendType& AlphaBlendType::parse(std::string_view text)
{
    if (text.empty()) {
        throw engine::ArgumentError("");
    }
    return parseOrThrow(VALUES, text, TextCase::Any, "Unknown type: ");
}

const BlendType& BlendType::parse(std::string_view text)
{
    return parseOrThrow(VALUES, text, TextCase::Lower, "Unknown blend type: ");
}

const InterpolationType& InterpolationType::parse(std::string_view text)
{
    if (text.empty()) {
        return None;
    }
    return parseOrThrow(VALUES, text, TextCase::Any, "Unknown type: ");
}

const AttributeKind& AttributeKind::parse(std::string_view tag)
{
    return parseOrThrow(VALUES, tag, TextCase::Any, "Unknown tag: ");
}

} // namespace vesk::sspjplayer
