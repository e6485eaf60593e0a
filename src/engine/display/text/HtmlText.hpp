#pragma once
// The HTML subset of scrolling texts: p (with align), br, u, a (href) and pre, and the character
// entities. Any other tag, and anything that is not a well-formed tag of the subset, is shown as text.

#include "engine/display/text/RichText.hpp"

#include <string_view>

namespace vesk::engine {

class HtmlText {
public:
    [[nodiscard]] static RichText parse(std::string_view html);
    // Whether a link target may be opened: an https address without spaces or control characters.
    [[nodiscard]] static bool isOpenableLink(std::string_view href);
};

} // namespace vesk::engine
