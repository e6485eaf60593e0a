/*
 * Checks which parts of HTML the parser turns into paragraphs, alignment, underlines and links,
 * and which it leaves as plain text. A parse is flattened by dump into a short notation, so that a
 * table entry can state the whole expected structure as one string. A second table covers the
 * separate question of which link targets may be opened.
 */
#include "engine/display/text/HtmlText.hpp"

#include "engine/display/text/Utf8.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

// Renders the parse as "[c]" for a centred paragraph, "_x_" for underlined text, "{href|x}" for a link,
// "<pre>" before a preformatted one, and one line per paragraph.
std::string dump(const RichText& text)
{
    std::string out;
    for (const TextParagraph& p : text.paragraphs) {
        if (p.align == HAlign::Center) {
            out += "[c]";
        }
        if (p.preformatted) {
            out += "<pre>";
        }
        for (const TextSpan& span : p.spans) {
            // The underline marks go on before the link braces, so underlined link text reads
            // "{href|_x_}".
            std::string part = encodeUtf8(span.text);
            if (span.underline) {
                part = "_" + part + "_";
            }
            if (!span.href.empty()) {
                part = "{" + span.href + "|" + part + "}";
            }
            out += part;
        }
        // Every paragraph ends in a newline, even an empty one, so a text without content still
        // dumps as "\n".
        out += "\n";
    }
    return out;
}

struct HtmlCase {
    std::string html;
    std::string expected;
};

// GoogleTest calls this to show the parameter, which makes a failing case readable by its input.
void PrintTo(const HtmlCase& c, std::ostream* os)
{
    *os << c.html;
}

class HtmlParse : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlParse, KeepsOnlyTheSubset)
{
    EXPECT_EQ(dump(HtmlText::parse(GetParam().html)), GetParam().expected);
}

// Unknown tags, unknown entities and a lone '&' stay as typed. Outside pre, runs of white space
// shrink to one space. Inside it spaces are kept, the newline right after the tag is dropped, and
// each further line becomes its own preformatted paragraph. A br between texts starts a new
// paragraph, but the one that ends the last entry adds no empty paragraph. The byte 0xFF in that
// entry comes out as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, HtmlParse,
    testing::Values(
        HtmlCase{"", "\n"}, HtmlCase{"plain", "plain\n"}, HtmlCase{"a<br>b<BR/>c", "a\nb\nc\n"},
        HtmlCase{"a<br><br>b", "a\n\nb\n"},
        HtmlCase{"<p align=\"center\">利用規約</p><p>本文</p>", "[c]利用規約\n本文\n"},
        HtmlCase{"<P ALIGN='CENTER'>x</P>", "[c]x\n"}, HtmlCase{"a <u>b</u> c", "a _b_ c\n"},
        HtmlCase{"<a href=\"https://x.test/?a=1&amp;b=2\">link</a>", "{https://x.test/?a=1&b=2|link}\n"},
        HtmlCase{"  many   spaces\n and\tlines ", "many spaces and lines \n"},
        HtmlCase{"<pre>\n 1  2\n3</pre>after", "<pre> 1  2\n<pre>3\nafter\n"},
        HtmlCase{"&lt;b&gt; &amp; &#x41;&#66; &unknown; &", "<b> & AB &unknown; &\n"},
        HtmlCase{"<script>alert(1)</script>", "<script>alert(1)</script>\n"},
        HtmlCase{"<img src=\"http://x/y.png\">", "<img src=\"http://x/y.png\">\n"},
        HtmlCase{"<b>bold</b> <font color=\"red\">x</font>", "<b>bold</b> <font color=\"red\">x</font>\n"},
        HtmlCase{"<p align=\"center\" a<b>", "<p align=\"center\" a<b>\n"}, // broken tag is text
        HtmlCase{"<a href=x onclick=\"y\">t</a>", "{x|t}\n"}, HtmlCase{"x<p", "x<p\n"},
        HtmlCase{"\xFF<br>", "\xEF\xBF\xBD\n"}));

struct LinkCase {
    std::string href;
    bool openable;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.href;
}

class HtmlLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(HtmlLinks, OnlyHttpsOpens)
{
    EXPECT_EQ(HtmlText::isOpenableLink(GetParam().href), GetParam().openable) << GetParam().href;
}

INSTANTIATE_TEST_SUITE_P(Table, HtmlLinks,
                         testing::Values(LinkCase{"https://example.org/a", true},
                                         LinkCase{"HTTPS://example.org", true},
                                         LinkCase{"http://example.org", false},
                                         LinkCase{"javascript:alert(1)", false},
                                         LinkCase{"file:///etc/passwd", false}, LinkCase{"https://", false},
                                         LinkCase{"https://a b", false}, LinkCase{"https://a\nb", false},
                                         LinkCase{" https://a", false}, LinkCase{"", false}));

} // namespace
} // namespace vesk::engine
