/*
 * Lays out rich text in a box and turns the placed glyphs into quads. An Engine shapes every
 * paragraph once in font units, then breaks and measures the lines at a size, shrinking that size
 * until the text fits if auto-scale is on, and at last emits positioned lines, glyphs, underlines
 * and links in design units. Line breaking compares advances with the box width divided by the
 * scale, so trying another size needs no new shaping. Quads are made in a separate step from a
 * range of lines, out of the glyph atlas or a bitmap font's page, which lets a caller draw part of
 * a layout.
 */
#include "engine/display/text/TextLayout.hpp"

#include "engine/display/text/LineBreaker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

namespace vesk::engine {

namespace {

// Absorbs float rounding, so that text exactly as wide as its box neither wraps nor shrinks.
constexpr float kFitSlack = 0.01F;
// Both the floor for a requested size and the point where auto-scale gives up, fitting or not.
constexpr float kSmallestSize = 1;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One paragraph, shaped once in font units and then broken at every size that is tried; views
// into the text's arrays, which hold all paragraphs one after another.
struct Paragraph {
    // Points into the caller's text, which therefore has to live as long as the engine.
    const TextParagraph* source = nullptr;
    std::size_t textStart = 0;
    std::size_t glyphStart = 0;
    std::u32string_view text;
    std::span<const std::uint32_t> span; // span index per code point
    std::span<const ShapedGlyph> glyphs;
    std::span<const float> advance; // per code point
    // 1 where a glyph's cluster begins. A code point merged into the one before it has 0 here and
    // an advance of 0.
    std::span<const std::uint8_t> clusterStart;
    std::span<const std::uint8_t> breakable;
};

// A half-open range of code points, counted from the start of its paragraph. The range keeps
// trailing spaces although the width leaves them out.
struct Line {
    std::size_t paragraph = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    float width = 0; // font units, without trailing spaces
};

// A run of underline or link that grows glyph by glyph along one line.
struct OpenRun {
    bool open = false;
    float start = 0;
    float end = 0;
    const std::string* href = nullptr;
};

[[nodiscard]] float alignFactor(HAlign align)
{
    return align == HAlign::Left ? 0.0F : align == HAlign::Center ? 0.5F : 1.0F;
}

[[nodiscard]] float alignFactor(VAlign align)
{
    return align == VAlign::Top ? 0.0F : align == VAlign::Center ? 0.5F : 1.0F;
}

// Holds the state of one layout. The paragraphs' views point into this object's own vectors, so a
// copy would still look into the original.
class Engine {
public:
    Engine(const RichText& text, const TextFormat& format, const TextLayoutOptions& options,
           FontRegistry& fonts)
        : format_(format), options_(options), fonts_(fonts), bitmap_(fonts.bitmapFont(format.font)),
          face_(bitmap_ ? nullptr : fonts.face(format.font, format.bold))
    {
        // Static because the paragraph keeps a pointer to it, which run() follows after the
        // constructor has returned.
        static const TextParagraph kEmpty;
        const std::size_t length = text.length();
        text_.reserve(length);
        span_.reserve(length);
        advance_.reserve(length);
        clusterStart_.reserve(length);
        breakable_.reserve(length);
        glyphs_.reserve(length);
        paragraphs_.reserve(std::max<std::size_t>(1, text.paragraphs.size()));
        for (const TextParagraph& source : text.paragraphs) {
            shape(source);
        }
        // A text without paragraphs still gets an empty one, so the result has one line and the
        // height of that line.
        if (paragraphs_.empty()) {
            shape(kEmpty);
        }
        // Views are taken only now because each append could have moved the vectors. A paragraph
        // ends where the next one starts: "ab" and "c" start at 0 and 2 of 3 code points, which
        // gives lengths 2 and 1.
        for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
            Paragraph& p = paragraphs_[i];
            const std::size_t textEnd =
                i + 1 < paragraphs_.size() ? paragraphs_[i + 1].textStart : text_.size();
            const std::size_t glyphEnd =
                i + 1 < paragraphs_.size() ? paragraphs_[i + 1].glyphStart : glyphs_.size();
            const std::size_t n = textEnd - p.textStart;
            p.text = std::u32string_view(text_).substr(p.textStart, n);
            p.span = std::span<const std::uint32_t>(span_).subspan(p.textStart, n);
            p.advance = std::span<const float>(advance_).subspan(p.textStart, n);
            p.clusterStart = std::span<const std::uint8_t>(clusterStart_).subspan(p.textStart, n);
            p.breakable = std::span<const std::uint8_t>(breakable_).subspan(p.textStart, n);
            p.glyphs = std::span<const ShapedGlyph>(glyphs_).subspan(p.glyphStart, glyphEnd - p.glyphStart);
        }
    }

    [[nodiscard]] TextLayoutResult run()
    {
        TextLayoutResult result;
        result.bitmapFont = bitmap_;
        // Without a font there are no metrics to measure with, so the result stays without lines.
        if (!bitmap_ && face_ == nullptr) {
            return result;
        }
        float size = format_.size;
        // A size of 0 or less selects the bitmap font's own size; for a scalable font it is just
        // raised to the smallest size.
        if (bitmap_ && size <= 0) {
            size = bitmap_->size();
        }
        size = std::max(size, kSmallestSize);
        std::vector<Line> lines;
        // Breaks and measures again at each size, since a smaller size lets more text into a line
        // and changes the line count.
        for (;;) {
            lines = breakLines(unitScale(size));
            measure(lines, size, result);
            if (!options_.autoScale || fits(result) || size <= kSmallestSize) {
                break;
            }
            // Shrinks by 5 percent but by at least 1: 40 goes to 38, 12 goes to 11. The minimum
            // step guarantees that the loop reaches the smallest size and ends.
            size = std::max(kSmallestSize, size - std::max(1.0F, size * 0.05F));
        }
        result.fontSize = size;
        const bool growsWidth =
            options_.autoSize == AutoSize::Horizontal || options_.autoSize == AutoSize::Both;
        const bool growsHeight =
            options_.autoSize == AutoSize::Vertical || options_.autoSize == AutoSize::Both;
        // The box must be final before emit(), which aligns the lines inside it.
        result.width = growsWidth ? result.textWidth : options_.width;
        result.height = growsHeight ? result.textHeight : options_.height;
        result.face = face_;
        result.color = format_.color;
        emit(lines, size, result);
        return result;
    }

private:
    // Appends the paragraph to the text's arrays; its views are set once all are there.
    void shape(const TextParagraph& source)
    {
        Paragraph& p = paragraphs_.emplace_back();
        p.source = &source;
        p.textStart = text_.size();
        p.glyphStart = glyphs_.size();
        // Spans are joined before shaping, so kerning and line breaks also work across their
        // borders. The span index per code point leads back to the style.
        for (std::uint32_t s = 0; s < source.spans.size(); ++s) {
            text_ += source.spans[s].text;
            span_.insert(span_.end(), source.spans[s].text.size(), s);
        }
        // Taken after the appends, which may have moved the buffer. It covers this paragraph
        // alone, so clusters count from the paragraph's start.
        const std::u32string_view text = std::u32string_view(text_).substr(p.textStart);
        // New entries start at 0, so a code point that gets no glyph of its own adds no width.
        advance_.resize(text_.size(), 0);
        clusterStart_.resize(text_.size(), 0);
        if (bitmap_) {
            shapeBitmap(text);
        } else if (face_ != nullptr && !text.empty()) {
            face_->shape(text, 0, text.size(), format_.kerning, glyphs_);
        }
        // Sums the glyphs of a cluster onto its first code point. If "fi" becomes one glyph with
        // advance 10, the advances are 10, 0 and the cluster starts 1, 0.
        for (std::size_t i = p.glyphStart; i < glyphs_.size(); ++i) {
            const ShapedGlyph& g = glyphs_[i];
            if (g.cluster < text.size()) {
                advance_[p.textStart + g.cluster] += g.advance;
                clusterStart_[p.textStart + g.cluster] = 1;
            }
        }
        LineBreaker::appendOpportunities(text, breakable_);
    }

    // Makes exactly one glyph per code point, so the cluster is simply the index. A character the
    // font lacks takes the fallback's glyph.
    void shapeBitmap(std::u32string_view text)
    {
        for (std::uint32_t i = 0; i < text.size(); ++i) {
            const BitmapChar* c = bitmap_->find(text[i]);
            if (c == nullptr) {
                c = bitmap_->fallback();
            }
            ShapedGlyph g;
            g.cluster = i;
            // With no fallback either, the largest id marks a glyph that appendBitmapQuads skips;
            // it still takes up half the font size in width.
            g.glyph =
                c != nullptr ? static_cast<std::uint32_t>(c->id) : std::numeric_limits<std::uint32_t>::max();
            g.advance = c != nullptr ? static_cast<float>(c->xAdvance) : bitmap_->size() / 2;
            // Kerning belongs to the pair, so it is added to the glyph before, which this loop has
            // already pushed.
            if (format_.kerning && i > 0) {
                glyphs_.back().advance += static_cast<float>(bitmap_->kerning(text[i - 1], text[i]));
            }
            glyphs_.push_back(g);
        }
    }

    // Design units per font unit: size 20 with 1000 units per em gives 0.02, so an advance of 500
    // becomes 10.
    [[nodiscard]] float unitScale(float size) const
    {
        return bitmap_ ? size / bitmap_->size() : size / face_->unitsPerEm();
    }
    [[nodiscard]] float ascentUnits() const { return bitmap_ ? bitmap_->baseline() : face_->ascender(); }
    [[nodiscard]] float lineHeightUnits() const
    {
        return bitmap_ ? bitmap_->lineHeight() : face_->ascender() + face_->descender();
    }

    // A box that grows sideways with its text has no width to wrap at, and a width of 0 counts as
    // no limit.
    [[nodiscard]] bool wraps() const
    {
        const bool growsWidth =
            options_.autoSize == AutoSize::Horizontal || options_.autoSize == AutoSize::Both;
        return options_.wordWrap && !growsWidth && options_.width > 0;
    }

    [[nodiscard]] std::vector<Line> breakLines(float scale) const
    {
        std::vector<Line> lines;
        // Converts the limit to font units, the unit of the advances: 100 wide at scale 0.02
        // allows 5000.
        const float maxUnits =
            wraps() ? options_.width / scale + kFitSlack : std::numeric_limits<float>::max();
        for (std::size_t index = 0; index < paragraphs_.size(); ++index) {
            breakParagraph(
                index, paragraphs_[index].source->preformatted ? std::numeric_limits<float>::max() : maxUnits,
                lines);
        }
        return lines;
    }

    // Fills each line greedily. With advances of 10 and a limit of 45, "aa bb" overflows at the
    // last b and is cut at the remembered break 3, giving the ranges 0 to 3 and 3 to 5.
    void breakParagraph(std::size_t index, float maxUnits, std::vector<Line>& lines) const
    {
        const Paragraph& p = paragraphs_[index];
        std::size_t start = 0;
        std::size_t lastBreak = kNone;
        float width = 0;
        for (std::size_t i = 0; i < p.text.size(); ++i) {
            // A break inside a cluster would tear one glyph over two lines, so the position must
            // also start a cluster.
            if (i > start && p.breakable[i] && p.clusterStart[i]) {
                lastBreak = i;
            }
            // Spaces may run past the limit, as they are not counted in the line's width.
            // Requiring i > start gives each line at least one code point, however narrow the box.
            if (i > start && width + p.advance[i] > maxUnits && !LineBreaker::isSpace(p.text[i])) {
                // A word too long for the line is cut right here, unless that would split a
                // cluster; then the line runs on to the next possible cut.
                const std::size_t cut = lastBreak != kNone ? lastBreak : (p.clusterStart[i] ? i : kNone);
                if (cut != kNone) {
                    lines.push_back(finishLine(index, start, cut));
                    start = cut;
                    lastBreak = kNone;
                    width = 0;
                    // The code points between the cut and i move to the new line, so their
                    // advances count towards it.
                    for (std::size_t k = cut; k < i; ++k) {
                        width += p.advance[k];
                    }
                }
            }
            width += p.advance[i];
        }
        // Also runs for an empty paragraph, which therefore takes up one line of width 0.
        lines.push_back(finishLine(index, start, p.text.size()));
    }

    [[nodiscard]] Line finishLine(std::size_t index, std::size_t start, std::size_t end) const
    {
        const Paragraph& p = paragraphs_[index];
        std::size_t visibleEnd = end;
        // Trailing spaces are left out of the width, so they do not shift a centred or
        // right-aligned line.
        while (visibleEnd > start && LineBreaker::isSpace(p.text[visibleEnd - 1])) {
            --visibleEnd;
        }
        float width = 0;
        for (std::size_t k = start; k < visibleEnd; ++k) {
            width += p.advance[k];
        }
        return {index, start, end, width};
    }

    void measure(const std::vector<Line>& lines, float size, TextLayoutResult& result) const
    {
        const float scale = unitScale(size);
        float widest = 0;
        for (const Line& line : lines) {
            widest = std::max(widest, line.width * scale);
        }
        const auto count = static_cast<float>(lines.size());
        result.textWidth = widest;
        // Leading goes between lines only: three lines have three line heights and two leadings. A
        // single line has none.
        result.textHeight = count * lineHeightUnits() * scale + std::max(0.0F, count - 1) * format_.leading;
    }

    [[nodiscard]] bool fits(const TextLayoutResult& result) const
    {
        const bool growsWidth =
            options_.autoSize == AutoSize::Horizontal || options_.autoSize == AutoSize::Both;
        const bool growsHeight =
            options_.autoSize == AutoSize::Vertical || options_.autoSize == AutoSize::Both;
        // A side that grows with the text can't overflow, so only the fixed sides decide.
        return (growsWidth || result.textWidth <= options_.width + kFitSlack) &&
               (growsHeight || result.textHeight <= options_.height + kFitSlack);
    }

    void emit(const std::vector<Line>& lines, float size, TextLayoutResult& result) const
    {
        result.lines.reserve(lines.size());
        result.glyphs.reserve(glyphs_.size());
        const float scale = unitScale(size);
        const float lineStep = lineHeightUnits() * scale + format_.leading;
        // Turns negative when the text is taller than the box: centred text then sticks out
        // equally above and below.
        const float top = (result.height - result.textHeight) * alignFactor(format_.verticalAlign);
        std::size_t glyphIndex = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Line& line = lines[k];
            const Paragraph& p = paragraphs_[line.paragraph];
            // Glyph indices count within a paragraph and run on from line to line. Only a
            // paragraph's first line starts at 0, since every cut lies after the start of its
            // line.
            if (line.start == 0) {
                glyphIndex = 0;
            }
            const HAlign align = p.source->align.value_or(format_.horizontalAlign);
            const float x = (result.width - line.width * scale) * alignFactor(align);
            const float y = top + static_cast<float>(k) * lineStep;
            const std::size_t firstGlyph = result.glyphs.size();
            emitLine(p, line, glyphIndex, x, y, size, result);
            result.lines.push_back({{x, y, line.width * scale, lineHeightUnits() * scale},
                                    line.paragraph,
                                    line.start,
                                    line.end,
                                    firstGlyph,
                                    result.glyphs.size()});
        }
    }

    // Places the glyphs from glyphIndex up to the line's end and leaves the index at the first
    // glyph of the next line. This relies on clusters that do not decrease along the paragraph.
    void emitLine(const Paragraph& p, const Line& line, std::size_t& glyphIndex, float x, float y, float size,
                  TextLayoutResult& result) const
    {
        const float scale = unitScale(size);
        const float baseline = y + ascentUnits() * scale;
        const float lineHeight = lineHeightUnits() * scale;
        // For a bitmap font the underline is derived from the size: 32 gives a thickness of 2, and
        // it never goes below 1. It sits halfway between the baseline and the line's bottom.
        const float thickness = bitmap_ ? std::max(1.0F, size / 16) : face_->underlineThickness() * scale;
        const float offset = bitmap_ ? std::max(1.0F, (lineHeight - ascentUnits() * scale) / 2)
                                     : face_->underlinePosition() * scale;
        const auto pushUnderline = [&](const OpenRun& run) {
            result.underlines.push_back({run.start, baseline + offset, run.end - run.start, thickness});
        };
        const auto pushLink = [&](const OpenRun& run) {
            result.links.push_back({{run.start, y, run.end - run.start, lineHeight}, *run.href});
        };
        OpenRun underline;
        OpenRun link;
        float pen = x;
        for (; glyphIndex < p.glyphs.size() && p.glyphs[glyphIndex].cluster < line.end; ++glyphIndex) {
            const ShapedGlyph& g = p.glyphs[glyphIndex];
            const TextSpan& span = p.source->spans[p.span[g.cluster]];
            const float advance = g.advance * scale;
            // Spaces that end the line carry no underline.
            const bool visible = !LineBreaker::isSpace(p.text[g.cluster]) || g.cluster + 1 < line.end;
            // Underlines pass no href, so one run continues across neighbouring spans. Links are
            // told apart by the address of their span's href, so two adjacent spans stay two links
            // even with equal targets.
            track(underline, span.underline && visible, nullptr, pen, advance, pushUnderline);
            track(link, !span.href.empty(), &span.href, pen, advance, pushLink);
            if (bitmap_) {
                // Bitmap glyphs are placed from the line's top, to which their own offset is added
                // later; scalable glyphs are placed from the baseline.
                result.glyphs.push_back({pen, y, g.glyph});
            } else {
                result.glyphs.push_back({pen + g.xOffset * scale, baseline - g.yOffset * scale, g.glyph});
            }
            pen += advance;
        }
        // Runs end with the line, so a link that wraps gets a separate area on each line it
        // touches.
        closeRun(underline, pushUnderline);
        closeRun(link, pushLink);
    }

    template <typename Close>
    static void track(OpenRun& run, bool inside, const std::string* href, float pen, float advance,
                      Close close)
    {
        // A change of target ends the run first, so that a new one can open at the same pen
        // position.
        if (run.open && (!inside || run.href != href)) {
            closeRun(run, close);
        }
        if (inside) {
            if (!run.open) {
                run = {true, pen, pen, href};
            }
            run.end = pen + advance;
        }
    }

    template <typename Close>
    static void closeRun(OpenRun& run, Close close)
    {
        if (run.open) {
            close(run);
            run.open = false;
        }
    }

    const TextFormat& format_;
    const TextLayoutOptions& options_;
    FontRegistry& fonts_;
    // Declared before the face because the face's initialiser reads it: members are initialised in
    // order of declaration.
    std::shared_ptr<const BitmapFont> bitmap_;
    std::shared_ptr<const FontFace> face_;
    std::vector<Paragraph> paragraphs_;
    // This and the span, advance, cluster start and break arrays run in parallel, one entry per
    // code point of the whole text. An array that fell out of step would shift the views of all
    // later paragraphs.
    std::u32string text_;
    std::vector<std::uint32_t> span_;
    std::vector<float> advance_;
    std::vector<std::uint8_t> clusterStart_;
    std::vector<std::uint8_t> breakable_;
    std::vector<ShapedGlyph> glyphs_;
};

void appendAtlasQuads(const TextLayoutResult& result, std::size_t first, std::size_t end, float pixelScale,
                      GlyphAtlas& atlas, std::vector<GlyphQuad>& out)
{
    const float ps = pixelScale > 0 ? pixelScale : 1;
    // Glyphs are rasterised at a whole number of pixels: size 12 at scale 2.75 gives 33.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(result.fontSize * ps)));
    const auto page = static_cast<float>(atlas.pageSize());
    for (std::size_t i = first; i < end; ++i) {
        const PlacedGlyph& g = result.glyphs[i];
        const AtlasGlyph& placed = atlas.glyph(*result.face, g.glyph, pixelSize);
        // Glyphs without an image, such as spaces, need no quad, so there may be fewer quads than
        // glyphs.
        if (placed.width == 0 || placed.height == 0) {
            continue;
        }
        GlyphQuad& q = out.emplace_back();
        // Snaps the quad to whole device pixels to keep the glyph sharp. With x 10.3, scale 2 and
        // left 1, the sum 21.6 rounds to 22 and gives 11.
        q.x = std::round(g.x * ps + placed.left) / ps;
        q.y = std::round(g.y * ps - placed.top) / ps;
        q.width = placed.width / ps;
        q.height = placed.height / ps;
        q.u0 = placed.x / page;
        q.v0 = placed.y / page;
        q.u1 = (placed.x + placed.width) / page;
        q.v1 = (placed.y + placed.height) / page;
        q.color = result.color;
        q.page = placed.page;
    }
}

void appendBitmapQuads(const TextLayoutResult& result, std::size_t first, std::size_t end,
                       std::vector<GlyphQuad>& out)
{
    // The page image is scaled from the font's own size to the laid-out size, with no snapping to
    // pixels.
    const BitmapFont& font = *result.bitmapFont;
    const float scale = result.fontSize / font.size();
    const auto pageWidth = static_cast<float>(font.pageWidth());
    const auto pageHeight = static_cast<float>(font.pageHeight());
    for (std::size_t i = first; i < end; ++i) {
        const PlacedGlyph& g = result.glyphs[i];
        const BitmapChar* c =
            g.glyph == std::numeric_limits<std::uint32_t>::max() ? nullptr : font.find(g.glyph);
        if (c == nullptr || c->width == 0 || c->height == 0) {
            continue;
        }
        GlyphQuad& q = out.emplace_back();
        q.x = g.x + static_cast<float>(c->xOffset) * scale;
        q.y = g.y + static_cast<float>(c->yOffset) * scale;
        q.width = static_cast<float>(c->width) * scale;
        q.height = static_cast<float>(c->height) * scale;
        q.u0 = static_cast<float>(c->x) / pageWidth;
        q.v0 = static_cast<float>(c->y) / pageHeight;
        q.u1 = static_cast<float>(c->x + c->width) / pageWidth;
        q.v1 = static_cast<float>(c->y + c->height) / pageHeight;
        q.color = result.color;
    }
}

} // namespace

const TextLink* TextLayoutResult::linkAt(float x, float y) const
{
    for (const TextLink& link : links) {
        // Where areas overlap, the first link in text order wins. The pointer leads into this
        // result and lasts only as long as its links are left alone.
        if (link.area.contains(x, y)) {
            return &link;
        }
    }
    return nullptr;
}

TextLayoutResult TextLayout::layout(const RichText& text, const TextFormat& format,
                                    const TextLayoutOptions& options, FontRegistry& fonts)
{
    // The engine refers to the arguments without copying them and is gone when the call ends.
    return Engine(text, format, options, fonts).run();
}

void TextLayout::appendQuads(const TextLayoutResult& result, std::size_t firstLine, std::size_t endLine,
                             float pixelScale, FontRegistry& fonts, std::vector<GlyphQuad>& out,
                             std::size_t glyphLimit)
{
    endLine = std::min(endLine, result.lines.size());
    if (firstLine >= endLine) {
        return;
    }
    const std::size_t first = result.lines[firstLine].firstGlyph;
    // The limit counts glyphs from the start of the whole layout, spaces included, not from the
    // first line asked for. If the second line holds glyphs 10 to 25, a limit of 15 leaves 5 of
    // them.
    const std::size_t end = std::min(result.lines[endLine - 1].endGlyph, glyphLimit);
    if (first >= end) {
        return;
    }
    if (result.bitmapFont) {
        appendBitmapQuads(result, first, end, out);
        return;
    }
    if (!result.face) {
        return;
    }
    GlyphAtlas& atlas = fonts.atlas();
    // Remembers what the caller already had in the vector, so that a second pass replaces only the
    // quads added here.
    const std::size_t mark = out.size();
    const std::uint64_t generation = atlas.generation();
    appendAtlasQuads(result, first, end, pixelScale, atlas, out);
    // Quads made before the atlas started over hold coordinates of its former contents, so the
    // whole range is made again.
    if (atlas.generation() != generation) {
        out.resize(mark); // the atlas started over during the first pass
        appendAtlasQuads(result, first, end, pixelScale, atlas, out);
    }
}

std::vector<GlyphQuad> TextLayout::quads(const TextLayoutResult& result, FontRegistry& fonts,
                                         float pixelScale)
{
    std::vector<GlyphQuad> out;
    appendQuads(result, 0, result.lines.size(), pixelScale, fonts, out);
    return out;
}

} // namespace vesk::engine
