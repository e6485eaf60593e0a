/*
 * Turns texts into the shared constants of six enumerations. Each parse hands its own VALUES, case
 * rule and error prefix to one search, which returns a reference to the constant itself and not a
 * copy, as equality goes by address. InterpolationType and AlphaBlendType deal with empty text
 * before that search.
 */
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

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matches(std::string_view name, std::string_view text, TextCase rule)
{
    if (name.size() != text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The name is lowered under both rules; the rule decides only whether the text is lowered
        // too.
        if (lower(name[i]) != (rule == TextCase::Any ? lower(text[i]) : text[i])) {
            return false;
        }
    }
    return true;
}

// The value whose lower-case name the text is (under TextCase::Lower) or matches in any case.
// Files repeat the same few texts, so the value found last is tried first.
template <typename T, std::size_t N>
const T& parseOrThrow(const std::array<const T*, N>& values, std::string_view text, TextCase rule,
                      const char* prefix)
{
    // Each enumeration has its own remembered value in each thread, so no lock is needed. It
    // starts at the first entry, so the table must not be empty, and a failed search leaves it
    // unchanged.
    thread_local const T* last = values[0];
    if (matches(last->name(), text, rule)) {
        return *last;
    }
    for (const T* value : values) {
        if (matches(value->name(), text, rule)) {
            last = value;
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
    // An empty text counts as no interpolation and is no error, unlike an unknown one.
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
