#pragma once
// Reads a scenario document into its model. Unknown elements are skipped with their contents,
// and the first reading error stops it with its exact text, in this order: malformed XML (the
// parser's description and byte offset), "Syntax error" for another root, a missing required
// attribute, a locked option's character out of range (ArgumentError), then the effects of
// "play" steps.
//
// Attribute kinds: text as written; whole numbers read the leading integer like strtol (white
// space, a sign, digits), saturating at the 32-bit limits, 0 when no digit starts the value;
// decimals read a leading sign, digits, one point and an exponent, NaN when no number starts the
// value and infinity past the double range; flags are true only for "true" and "yes". An absent
// or empty number or flag takes its default. Invalid UTF-8 in kept text becomes U+FFFD.
//
// A "text" line is cleaned by ScenarioText: white space there is space, tab, CR, LF and form
// feed; U+3000 is text, not white space, since lines of Japanese start with it on purpose.
//
// Effects nested deeper than kMaxEffectDepth inside effects are skipped like unknown elements.

#include "vesk/adventure/scenario/Scenario.hpp"

#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace vesk::adventure::scenario {

class ScenarioReader {
public:
    static constexpr int kMaxEffectDepth = 32;

    ScenarioReader() = delete;

    [[nodiscard]] static Scenario::Ptr read(const pugi::xml_node& root, const std::string& url,
                                            const std::string& resourceRoot);
    // Parses the bytes in place (it overwrites them) and reads the document; a byte-order mark
    // chooses the encoding.
    [[nodiscard]] static Scenario::Ptr readBuffer(void* data, std::size_t size, const std::string& url,
                                                  const std::string& resourceRoot);
};

} // namespace vesk::adventure::scenario
