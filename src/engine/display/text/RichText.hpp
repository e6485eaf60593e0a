#pragma once
// Text as paragraphs of styled spans: what the layout takes, from plain text or the HTML subset.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextSpan {
    std::u32string text;
    bool underline = false;
    std::string href; // a link target; empty for none
};

struct TextParagraph {
    std::vector<TextSpan> spans;
    std::optional<HAlign> align; // none: the text format's alignment
    bool preformatted = false;   // never wrapped
};

struct RichText {
    std::vector<TextParagraph> paragraphs;

    // Plain UTF-8 text: each line (split at "\n", "\r\n" or "\r") is a paragraph; bad bytes become U+FFFD.
    [[nodiscard]] static RichText plain(std::string_view utf8);
    [[nodiscard]] std::size_t length() const;
};

} // namespace vesk::engine
