#include "vesk/common/display/Marquee.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/Tween.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/display/text/Utf8.hpp"

#include <algorithm>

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
    : juggler_(juggler), initWidth_(width), scrollWidth_(fontSize * static_cast<float>(utf16Length(text)))
{
    field_ = std::make_shared<engine::TextField>(width, height, text, tickerFormat());
    field_->setWordWrap(false);
    field_->setAutoSize(engine::AutoSize::Horizontal);
    field_->setX(width);
    field_->setTouchable(false);
    addChild(field_);
}

Marquee::~Marquee()
{
    if (motion_) {
        juggler_.remove(motion_.get());
    }
}

std::size_t Marquee::utf16Length(const std::string& text)
{
    std::size_t units = 0;
    for (const char32_t cp : engine::decodeUtf8(text)) {
        units += cp > 0xFFFF ? 2 : 1;
    }
    return units;
}

double Marquee::durationOf(const std::string& text, float width)
{
    return std::max(DURATION_PER_CHAR * static_cast<double>(utf16Length(text)),
                    DURATION_PER_CHAR * static_cast<double>(width) / fontSize);
}

void Marquee::setTexts(TextList texts)
{
    if (!texts) {
        texts_ = std::make_shared<std::vector<std::string>>();
        suspendAnimation();
        scrollWidth_ = 0;
        field_->setVisible(false);
        return;
    }
    if (texts == texts_) {
        return;
    }
    texts_ = std::move(texts);
    next();
}

void Marquee::next()
{
    if (texts_->empty()) {
        return;
    }
    std::rotate(texts_->begin(), texts_->begin() + 1, texts_->end());
    currentText_ = texts_->back();
    field_->setText(*currentText_);
    if (!currentText_->empty()) {
        scrollWidth_ = field_->textBounds().width;
        field_->setX(initWidth_);
        field_->setVisible(true);
    }
}

void Marquee::startAnimation()
{
    if (motion_) {
        juggler_.remove(motion_.get());
    }
    if (!currentText_ || currentText_->empty() || disposed()) {
        return;
    }
    motion_ = std::make_shared<engine::Tween>(durationOf(*currentText_, initWidth_));
    const std::shared_ptr<engine::DisplayObject> field = field_;
    motion_->animate(field, &engine::DisplayObject::x, &engine::DisplayObject::setX, -scrollWidth_);
    motion_->onComplete([this] {
        next();
        startAnimation();
    });
    juggler_.add(motion_);
}

void Marquee::suspendAnimation()
{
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
    suspendAnimation();
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::common
