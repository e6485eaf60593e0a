/*
 * Scrolls one text after another from right to left, with a field laid out ahead for each listed
 * text. setTexts() prepares the fields and next() picks the text, but a run begins only when
 * startAnimation() puts a tween into the juggler. When that tween ends, it calls next() and
 * startAnimation() again, which keeps the cycle going. The tweens move whatever field field_ holds
 * at that moment.
 */
#include "vesk/common/display/Marquee.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/Tween.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/display/text/Utf8.hpp"

#include <algorithm>
#include <functional>

namespace vesk::common {

namespace {

engine::TextFormat tickerFormat()
{
    engine::TextFormat format;
    format.font = engine::kDefaultFontName;
    format.size = Marquee::fontSize;
    format.color = 0xFFFFFF;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Center;
    return format;
}

} // namespace

Marquee::Marquee(engine::Juggler& juggler, const std::string& text, float width, float height)
    : juggler_(juggler), initWidth_(width), height_(height),
      scrollWidth_(fontSize * static_cast<float>(utf16Length(text)))
{
    field_ = makeField(text);
    field_->setX(width);
    addChild(field_);
}

Marquee::~Marquee()
{
    // The tweens' callbacks hold this object's address, so none may stay in the juggler after it.
    for (const auto& motion : motions_) {
        if (motion) {
            juggler_.remove(motion.get());
        }
    }
}

std::shared_ptr<engine::TextField> Marquee::makeField(const std::string& text) const
{
    auto field = std::make_shared<engine::TextField>(initWidth_, height_, text, tickerFormat());
    field->setWordWrap(false);
    field->setAutoSize(engine::AutoSize::Horizontal);
    field->setTouchable(false);
    return field;
}

// The text must not be in the map yet: emplace() would keep the old line, while the new field
// would already be a child.
Marquee::Lines::iterator Marquee::addLine(Lines& lines, const std::string& text)
{
    Line line{makeField(text), durationOf(text, initWidth_)};
    // Laid out now rather than when the text comes in.
    static_cast<void>(line.field->textBounds());
    line.field->setVisible(false);
    addChild(line.field);
    return lines.emplace(text, std::move(line)).first;
}

void Marquee::keepLinesOf(const std::vector<std::string>& texts)
{
    Lines kept;
    for (const std::string& text : texts) {
        if (kept.contains(text)) {
            continue;
        }
        // Moves the finished line over without building its field again; a text listed twice
        // shares one line.
        if (auto found = lines_.extract(text)) {
            kept.insert(std::move(found));
        } else {
            addLine(kept, text);
        }
    }
    // The fields of texts gone from the list; the current one leaves when the next is shown.
    for (const auto& [text, line] : lines_) {
        if (line.field != field_) {
            removeChild(*line.field);
        }
    }
    lines_ = std::move(kept);
}

bool Marquee::isKept(const engine::TextField& field) const
{
    const auto found = lines_.find(field.text());
    // The address is compared too, since the constructor's field may have the same text as a
    // listed line without being in the table.
    return found != lines_.end() && found->second.field.get() == &field;
}

void Marquee::show(const std::shared_ptr<engine::TextField>& field)
{
    if (field == field_) {
        return;
    }
    const bool visible = field_->visible();
    field_->setVisible(false);
    if (!isKept(*field_)) {
        removeChild(*field_);
    }
    field_ = field;
    field_->setVisible(visible);
}

std::size_t Marquee::utf16Length(const std::string& text)
{
    std::size_t units = 0;
    for (const char32_t cp : engine::decodeUtf8(text)) {
        // Code points above 0xFFFF take two UTF-16 units, so the letter a followed by U+1F600
        // counts 3.
        units += cp > 0xFFFF ? 2 : 1;
    }
    return units;
}

double Marquee::durationOf(const std::string& text, float width)
{
    // A short text takes as long as one that fills the width. With a width of 600 and a font size
    // of 20, fewer than 30 units still take 30 * DURATION_PER_CHAR.
    return std::max(DURATION_PER_CHAR * static_cast<double>(utf16Length(text)),
                    DURATION_PER_CHAR * static_cast<double>(width) / fontSize);
}

void Marquee::setTexts(TextList texts)
{
    if (!texts) {
        // An empty list in place of null lets next() read texts_ without a null check.
        texts_ = std::make_shared<std::vector<std::string>>();
        keepLinesOf({});
        suspendAnimation();
        scrollWidth_ = 0;
        field_->setVisible(false);
        return;
    }
    if (texts == texts_) {
        return;
    }
    texts_ = std::move(texts);
    keepLinesOf(*texts_);
    next();
}

void Marquee::next()
{
    if (texts_->empty()) {
        return;
    }
    // Reorders the very list the caller passed in: A, B, C becomes B, C, A and A is shown, then C,
    // A, B and B is shown.
    std::rotate(texts_->begin(), texts_->begin() + 1, texts_->end());
    currentText_ = texts_->back();
    auto found = lines_.find(*currentText_);
    if (found == lines_.end()) {
        // The held list was changed from outside.
        found = addLine(lines_, *currentText_);
    }
    show(found->second.field);
    duration_ = found->second.duration;
    if (!currentText_->empty()) {
        scrollWidth_ = field_->textBounds().width;
        field_->setX(initWidth_);
        field_->setVisible(true);
    }
}

void Marquee::aim(engine::Tween& motion)
{
    motion.reset(duration_);
    // Through the current field, whichever it is when the motion runs.
    motion.animate([this] { return static_cast<double>(field_->x()); },
                   [this](double x) { field_->setX(static_cast<float>(x)); }, -scrollWidth_);
    motion.onComplete([this] {
        next();
        startAnimation();
    });
}

void Marquee::startAnimation()
{
    if (motion_) {
        juggler_.remove(motion_.get());
    }
    if (!currentText_ || currentText_->empty() || disposed()) {
        return;
    }
    if (!motions_[0]) {
        for (auto& motion : motions_) {
            motion = std::make_shared<engine::Tween>(0);
            // Set up once ahead, so that a later setup reuses what this one made.
            aim(*motion);
        }
    }
    // The two tweens take turns because this is also called from the ending tween's callback;
    // aiming that one again would replace the callback while it runs.
    motion_ = motion_ == motions_[0] ? motions_[1] : motions_[0];
    aim(*motion_);
    juggler_.add(motion_);
}

void Marquee::suspendAnimation()
{
    // motion_ is kept, so that resumeAnimation() can go on with it.
    if (motion_) {
        juggler_.remove(motion_.get());
    }
}

void Marquee::resumeAnimation()
{
    if (motion_ && !motion_->isFinished() && !disposed()) {
        juggler_.add(motion_);
    }
}

void Marquee::dispose()
{
    // Comes first, so that the juggler doesn't move the field of a disposed container.
    suspendAnimation();
    engine::DisplayObjectContainer::dispose();
}

engine::Rectangle Marquee::localBounds() const
{
    // Only the current field counts; the hidden lines don't widen the bounds.
    return field_->bounds();
}

} // namespace vesk::common
