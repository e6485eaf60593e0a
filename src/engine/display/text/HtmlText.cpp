/*
 * Turns a small HTML subset into paragraphs of styled spans, and separately decides which links
 * may be opened. parse() decodes the input to code points and walks them once: at each '<' it
 * tries readTag(), and whatever is no tag of the subset stays visible as text. Tags and characters
 * go to the Builder, which holds the running state (underline depth, link, alignment,
 * preformatting, white space) and finishes a paragraph at every line break. The reading helpers
 * share an index that they advance as they consume input.
 */
#include "engine/display/text/HtmlText.hpp"

#include "engine/display/text/Utf8.hpp"

#include <cctype>
#include <map>

namespace vesk::engine {

namespace {

struct Tag {
    std::string name; // lower case
    bool closing = false;
    std::map<std::string, std::u32string> attributes;
    std::size_t end = 0; // index after '>'
};

// The no-break space is not included, so "&nbsp;" survives the shrinking of white space in
// Builder::text().
[[nodiscard]] bool isWhite(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f';
}

[[nodiscard]] char32_t lower(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

[[nodiscard]] bool isNameChar(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-' ||
           c == U'_';
}

// Accepts ASCII only, which makes the cast to char lossless. Names stop at 32 characters; the
// remainder of a longer attribute name makes readTag() reject the tag, because no white space
// precedes it.
[[nodiscard]] std::string readName(std::u32string_view s, std::size_t& i)
{
    std::string name;
    while (i < s.size() && isNameChar(s[i]) && name.size() < 32) {
        name.push_back(static_cast<char>(lower(s[i])));
        ++i;
    }
    return name;
}

void skipWhite(std::u32string_view s, std::size_t& i)
{
    while (i < s.size() && isWhite(s[i])) {
        ++i;
    }
}

// Decodes "&name;" or "&#n;" at s[i]; on success advances i past it.
[[nodiscard]] bool readEntity(std::u32string_view s, std::size_t& i, char32_t& out)
{
    static const std::map<std::u32string, char32_t> kNamed = {
        {U"amp", U'&'}, {U"lt", U'<'}, {U"gt", U'>'}, {U"quot", U'"'}, {U"apos", U'\''}, {U"nbsp", 0xA0}};
    const std::size_t semicolon = s.find(U';', i + 1);
    // Leaves at most 9 characters between '&' and ';'. The longest numbers are thus 8 decimal or 7
    // hexadecimal digits, which cannot overflow the 32-bit value below.
    if (semicolon == std::u32string_view::npos || semicolon - i > 10) {
        return false;
    }
    const std::u32string_view body = s.substr(i + 1, semicolon - i - 1);
    if (body.size() > 1 && body[0] == U'#') {
        const bool hex = lower(body[1]) == U'x';
        std::uint32_t value = 0;
        const std::u32string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return false;
        }
        for (const char32_t d : digits) {
            const char32_t l = lower(d);
            const bool decimal = l >= U'0' && l <= U'9';
            const bool hexLetter = hex && l >= U'a' && l <= U'f';
            if (!decimal && !hexLetter) {
                return false;
            }
            // For "&#x41;" the digits are "41", giving 4 * 16 + 1 = 65, the letter A.
            value = value * (hex ? 16 : 10) + (decimal ? l - U'0' : l - U'a' + 10);
        }
        // Zero, values beyond the Unicode range and surrogates are no valid characters, so the
        // replacement character stands in for them.
        out =
            value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? kReplacementChar : value;
    } else {
        const auto found = kNamed.find(std::u32string(body));
        if (found == kNamed.end()) {
            return false;
        }
        out = found->second;
    }
    i = semicolon + 1;
    return true;
}

[[nodiscard]] std::u32string decodeEntities(std::u32string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = 0;
        // A failed readEntity() leaves i where it was, so the '&' is then copied as an ordinary
        // character.
        if (s[i] == U'&' && readEntity(s, i, c)) {
            out.push_back(c);
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

// Reads a name with an optional value, which may be quoted or bare; without '=' the value is
// empty. A quote that is never closed fails, and with it the whole tag. When a name is repeated,
// the last value wins.
[[nodiscard]] bool readAttribute(std::u32string_view s, std::size_t& i, Tag& tag)
{
    const std::string name = readName(s, i);
    if (name.empty()) {
        return false;
    }
    skipWhite(s, i);
    std::u32string value;
    if (i < s.size() && s[i] == U'=') {
        ++i;
        skipWhite(s, i);
        if (i < s.size() && (s[i] == U'"' || s[i] == U'\'')) {
            const char32_t quote = s[i];
            const std::size_t close = s.find(quote, i + 1);
            if (close == std::u32string_view::npos) {
                return false;
            }
            value = decodeEntities(s.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const std::size_t start = i;
            // A slash does not end a bare value: in "<a href=x/>" the value is "x/".
            while (i < s.size() && !isWhite(s[i]) && s[i] != U'>' && s[i] != U'<') {
                ++i;
            }
            value = decodeEntities(s.substr(start, i - start));
        }
    }
    tag.attributes[name] = std::move(value);
    return true;
}

// A well-formed tag of the subset at s[i] == '<'; none for anything else.
[[nodiscard]] std::optional<Tag> readTag(std::u32string_view s, std::size_t i)
{
    Tag tag;
    ++i;
    if (i < s.size() && s[i] == U'/') {
        tag.closing = true;
        ++i;
    }
    tag.name = readName(s, i);
    // Checking the name first means that "a < b" or "<b>" is given up here and shown literally.
    if (tag.name != "p" && tag.name != "br" && tag.name != "u" && tag.name != "a" && tag.name != "pre") {
        return std::nullopt;
    }
    for (;;) {
        const std::size_t before = i;
        skipWhite(s, i);
        if (i >= s.size()) {
            return std::nullopt;
        }
        if (s[i] == U'>') {
            tag.end = i + 1;
            return tag;
        }
        // "<br/>" gives the same result as "<br>"; the slash is not recorded, so "<p/>" counts as
        // an opening tag.
        if (s[i] == U'/' && i + 1 < s.size() && s[i + 1] == U'>') {
            tag.end = i + 2;
            return tag;
        }
        // An attribute needs white space before it, and a closing tag may have none.
        if (i == before || tag.closing || !readAttribute(s, i, tag)) {
            return std::nullopt;
        }
    }
}

// Collects characters into spans and spans into paragraphs. Style state lives here rather than in
// the paragraph, so underline, link and alignment carry on across line breaks until a tag changes
// them.
class Builder {
public:
    void text(char32_t c)
    {
        if (!pre_ && isWhite(c)) {
            // Runs of white space shrink to one space; none at the start of a line.
            if (!afterSpace_) {
                append(U' ');
            }
            afterSpace_ = true;
            return;
        }
        afterSpace_ = false;
        // Preformatted text keeps its spaces and tabs, but a line end still starts a new
        // paragraph.
        if (pre_ && (c == U'\n' || c == U'\r')) {
            breakLine();
            return;
        }
        append(c);
    }

    void tag(const Tag& tag)
    {
        if (tag.name == "br") {
            breakLine();
        } else if (tag.name == "p" || tag.name == "pre") {
            // An opening tag breaks only when the line has content, a closing one regardless. In
            // "<p>a</p><p>b</p>" the second "<p>" finds an empty line and adds no blank paragraph,
            // while "<p></p>" does leave an empty one.
            if (!current_.spans.empty() || tag.closing) {
                breakLine();
            }
            if (tag.name == "pre") {
                pre_ = !tag.closing;
                // Set again after the break, because breakLine() gave the new paragraph the
                // previous mode.
                current_.preformatted = pre_;
                skipNewline_ = pre_;
            }
            if (tag.name == "p") {
                align_ = tag.closing ? std::nullopt : alignOf(tag);
                current_.align = align_;
            }
        } else if (tag.name == "u") {
            // A depth rather than a flag, so nested underlines end with the outermost closing tag.
            // A stray closing tag leaves it at 0.
            underline_ = tag.closing ? std::max(0, underline_ - 1) : underline_ + 1;
        } else if (tag.name == "a") {
            const auto href = tag.attributes.find("href");
            // Links do not nest: an opening tag without href ends the current link just as a
            // closing one does.
            href_ = tag.closing || href == tag.attributes.end() ? std::string() : encodeUtf8(href->second);
        }
    }

    // Swallows a newline that directly follows "<pre>". It must be asked for every text character
    // before text(), as the first one clears the flag whatever it is.
    [[nodiscard]] bool skipNewline(char32_t c)
    {
        const bool skip = skipNewline_ && c == U'\n';
        skipNewline_ = false;
        return skip;
    }

    [[nodiscard]] RichText finish()
    {
        // Drops the empty paragraph left after a final break, but gives empty input one paragraph.
        // The contents are moved out, so the builder is finished after this call.
        if (!current_.spans.empty() || result_.paragraphs.empty()) {
            result_.paragraphs.push_back(std::move(current_));
        }
        return std::move(result_);
    }

private:
    // Compares without regard to case; an unknown value counts as no alignment given.
    [[nodiscard]] static std::optional<HAlign> alignOf(const Tag& tag)
    {
        const auto found = tag.attributes.find("align");
        if (found == tag.attributes.end()) {
            return std::nullopt;
        }
        std::u32string value;
        for (const char32_t c : found->second) {
            value.push_back(lower(c));
        }
        if (value == U"center") {
            return HAlign::Center;
        }
        if (value == U"right") {
            return HAlign::Right;
        }
        return value == U"left" ? std::optional(HAlign::Left) : std::nullopt;
    }

    void append(char32_t c)
    {
        const bool underline = underline_ > 0;
        // A new span starts only where the underline or link differs from the last one, so a run
        // of equal style stays together.
        if (current_.spans.empty() || current_.spans.back().underline != underline ||
            current_.spans.back().href != href_) {
            current_.spans.push_back({{}, underline, href_});
        }
        current_.spans.back().text.push_back(c);
    }

    void breakLine()
    {
        result_.paragraphs.push_back(std::move(current_));
        // Replaces the moved-from paragraph, then passes on the alignment and mode: in "<p
        // align=right>a<br>b" both lines are aligned right.
        current_ = TextParagraph{};
        current_.align = align_;
        current_.preformatted = pre_;
        // Counts the line start as following a space, so leading white space is dropped.
        afterSpace_ = true;
    }

    RichText result_;
    TextParagraph current_;
    std::optional<HAlign> align_;
    std::string href_;
    int underline_ = 0;
    bool pre_ = false;
    bool afterSpace_ = true;
    bool skipNewline_ = false;
};

} // namespace

RichText HtmlText::parse(std::string_view html)
{
    const std::u32string s = decodeUtf8(html);
    Builder builder;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == U'<') {
            if (const std::optional<Tag> tag = readTag(s, i)) {
                builder.tag(*tag);
                i = tag->end;
                continue;
            }
        }
        char32_t c = s[i];
        if (builder.skipNewline(c)) {
            ++i;
            continue;
        }
        // On success readEntity() has already moved i past the ';'. The decoded character goes
        // straight to the builder, so "&lt;" shows a '<' and cannot open a tag.
        if (c != U'&' || !readEntity(s, i, c)) {
            ++i;
        }
        builder.text(c);
    }
    return builder.finish();
}

bool HtmlText::isOpenableLink(std::string_view href)
{
    constexpr std::string_view kScheme = "https://";
    if (href.size() <= kScheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(href[i])) != kScheme[i]) {
            return false;
        }
    }
    for (const char c : href) {
        // The unsigned cast keeps UTF-8 bytes from 0x80 up out of this test; as negative chars
        // they would fall below 0x20.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace vesk::engine
