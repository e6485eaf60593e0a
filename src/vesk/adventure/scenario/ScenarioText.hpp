#pragma once
// The cleaning of a "text" line in one left-to-right scan: white space at the start of a line
// and white space that runs up to a line end are removed, line breaks included, so breaks stay
// only between lines that hold text and an empty line takes both its breaks with it.
//
// White space is space, tab, CR, LF and form feed; the line break is LF. U+3000 is text, not
// white space: lines of Japanese start with it on purpose.

#include <string>
#include <string_view>

namespace vesk::adventure::scenario {

class ScenarioText {
public:
    ScenarioText() = delete;

    [[nodiscard]] static bool isWhiteSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    }
    // Linear in the text's length.
    [[nodiscard]] static std::string clean(std::string_view text);
};

} // namespace vesk::adventure::scenario
