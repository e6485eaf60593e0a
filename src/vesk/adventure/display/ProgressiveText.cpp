/*
 * Reveals a text in a scroll box one UTF-16 unit per tick. restart() builds two tables with an
 * entry per unit, the bytes and the glyphs shown so far, and schedules one nextChar() call per
 * unit. nextChar() advances currentIdx_ and takes the field's glyph limit from the table, while
 * flush() jumps to the last entry. Starting or ending a run goes through cancel(), so at most one
 * repeating call is scheduled.
 */
#include "vesk/adventure/display/ProgressiveText.hpp"

#include "engine/display/DelayedCall.hpp"
#include "engine/ui/ScrollText.hpp"

#include <algorithm>

namespace vesk::adventure::display {
namespace {

// Bytes and UTF-16 units of the UTF-8 sequence its lead byte starts; a stray byte is one of each.
struct Sequence {
    std::size_t bytes;
    std::size_t units;
};

Sequence sequenceAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    Sequence sequence{1, 1};
    if (lead >= 0xF0 && lead < 0xF8) {
        sequence = {4, 2};
    } else if (lead >= 0xE0 && lead < 0xF0) {
        sequence = {3, 1};
    } else if (lead >= 0xC0 && lead < 0xE0) {
        sequence = {2, 1};
    }
    // A sequence cut off by the end of the text is shortened, so the caller's offset cannot pass
    // the end. The subtraction needs at to be below text.size().
    sequence.bytes = std::min(sequence.bytes, text.size() - at);
    return sequence;
}

} // namespace

ProgressiveText::ProgressiveText(engine::ScrollText& textBox, engine::Juggler& juggler)
    : textBox_(textBox), schedule_(juggler)
{
}

std::size_t ProgressiveText::lengthOf(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto sequence = sequenceAt(text, at);
        units += sequence.units;
        at += sequence.bytes;
    }
    return units;
}

void ProgressiveText::cancel()
{
    // text_, the tables and currentIdx_ stay, so flush() can still show the rest.
    schedule_.cancelAll();
    call_.reset();
    paused_ = false;
}

void ProgressiveText::showWhole(const std::string& text)
{
    cancel();
    text_ = text;
    currentIdx_ = 0;
    // A single entry makes the length 0, which puts currentIdx_ at the end already.
    byteEnds_.assign(1, text_.size());
    glyphEnds_.assign(1, 0);
    textBox_.field().setRevealedGlyphs(std::nullopt);
    textBox_.setText(text);
}

std::string_view ProgressiveText::shownText() const
{
    if (isCompleted()) {
        return textBox_.text();
    }
    // Before the first tick the box still holds its earlier text; after it, the prefix ends at the
    // current entry.
    return currentIdx_ == 0 ? std::string_view(textBox_.text())
                            : std::string_view(text_).substr(0, byteEnds_[currentIdx_]);
}

void ProgressiveText::restart(std::string newText)
{
    cancel();
    text_ = std::move(newText);
    currentIdx_ = 0;
    // Entry 0 stands for nothing shown. For "a", a newline and "b", byteEnds_ becomes 0, 1, 2, 3
    // and glyphEnds_ 0, 1, 1, 2, since a newline adds no glyph.
    byteEnds_.assign(1, 0);
    glyphEnds_.assign(1, 0);
    std::size_t glyphs = 0;
    for (std::size_t at = 0; at < text_.size();) {
        const auto sequence = sequenceAt(text_, at);
        // The first unit of a pair shows nothing more than the character before it.
        for (std::size_t unit = 1; unit < sequence.units; ++unit) {
            // For "a" and a four-byte character, byteEnds_ becomes 0, 1, 1, 5, so no prefix ever
            // cuts the character in two.
            byteEnds_.push_back(at);
            glyphEnds_.push_back(glyphs);
        }
        if (text_[at] != '\n') {
            ++glyphs;
        }
        at += sequence.bytes;
        byteEnds_.push_back(at);
        glyphEnds_.push_back(glyphs);
    }
    const std::size_t length = byteEnds_.size() - 1;
    // Empty text needs no tick and completes at once, without a CHANGE.
    if (length == 0) {
        textBox_.field().setRevealedGlyphs(std::nullopt);
        textBox_.setText({});
        dispatchEventWith(COMPLETE);
        return;
    }
    call_ = schedule_.repeatCall([this] { nextChar(); }, DELAY_PER_CHAR, static_cast<int>(length));
    dispatchEventWith(CHANGE);
}

void ProgressiveText::nextChar()
{
    const std::size_t length = byteEnds_.size() - 1;
    if (currentIdx_ < length) {
        if (++currentIdx_ == 1) {
            // Laid out once; the ticks after this only reveal more of it.
            textBox_.setText(text_);
        }
        textBox_.field().setRevealedGlyphs(glyphEnds_[currentIdx_]);
    }
    if (currentIdx_ >= length) {
        // Comes before COMPLETE, so a handler may start a new text without having it cancelled
        // here.
        cancel();
        textBox_.field().setRevealedGlyphs(std::nullopt);
        dispatchEventWith(COMPLETE);
    }
}

void ProgressiveText::flush()
{
    cancel();
    // Empty tables count as index 0, since size() - 1 would wrap around.
    currentIdx_ = byteEnds_.empty() ? 0 : byteEnds_.size() - 1;
    textBox_.field().setRevealedGlyphs(std::nullopt);
    // After the first tick the box already has the whole text, so it is not laid out again.
    if (textBox_.text() != text_) {
        textBox_.setText(text_);
    }
    dispatchEventWith(COMPLETE);
}

void ProgressiveText::pause()
{
    if (call_ && !paused_) {
        // call_ keeps the object, so resume() can put the same call back with currentIdx_
        // unchanged.
        schedule_.remove(call_.get());
        paused_ = true;
    }
}

void ProgressiveText::resume()
{
    if (call_ && paused_) {
        schedule_.add(call_);
        paused_ = false;
    }
}

} // namespace vesk::adventure::display
