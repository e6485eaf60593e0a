/*
 * Splits decoded text into one paragraph per line, each with a single unstyled span, and counts
 * the code points over all spans.
 */
#include "engine/display/text/RichText.hpp"

#include "engine/display/text/Utf8.hpp"

namespace vesk::engine {

RichText RichText::plain(std::string_view utf8)
{
    const std::u32string text = decodeUtf8(utf8);
    RichText rich;
    std::size_t start = 0;
    // Runs one step past the end so that the last line is stored too: "a\n" gives two paragraphs,
    // the second empty, and an empty text gives one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != U'\n' && text[i] != U'\r') {
            continue;
        }
        TextParagraph paragraph;
        paragraph.spans.push_back({text.substr(start, i - start)});
        rich.paragraphs.push_back(std::move(paragraph));
        // Steps over the second half of a CR LF pair, which would otherwise add an empty
        // paragraph.
        if (i + 1 < text.size() && text[i] == U'\r' && text[i + 1] == U'\n') {
            ++i;
        }
        start = i + 1;
    }
    return rich;
}

std::size_t RichText::length() const
{
    std::size_t total = 0;
    for (const TextParagraph& paragraph : paragraphs) {
        for (const TextSpan& span : paragraph.spans) {
            total += span.text.size();
        }
    }
    return total;
}

} // namespace vesk::engine
