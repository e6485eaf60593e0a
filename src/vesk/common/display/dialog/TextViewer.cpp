/*
 * Lays a title and a scrolling text over an anime, ended either by an OK part of that anime or by
 * two answer buttons drawn in code; the constructor makes that choice. The setters store their
 * value and also pass it on once the field exists, so they work before and after initialize, which
 * reads the stored values. Both answer buttons lead to answer, which plays a sound, reports the
 * choice and then starts the closing.
 */
#include "vesk/common/display/dialog/TextViewer.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/detail/DialogParts.hpp"
#include "vesk/common/utils/SoundManager.hpp"

#include "engine/display/GlowFilter.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollText.hpp"

namespace vesk::common {

namespace {

constexpr float kPlayerRaise = 50;
constexpr float kButtonFontSize = 24;
constexpr std::uint32_t kWhite = 0xFFFFFF;

} // namespace

TextViewer::TextViewer(std::shared_ptr<IAssets> assets, bool useOkButton, bool closeOnButtonTap)
    : SspjBasedControl(assets ? assets->getProject(Projects::COMMON6().id) : nullptr),
      assets_(std::move(assets)), useOkButton_(useOkButton)
{
    ControlPart ok;
    if (useOkButton_) {
        ok.objectType = "button";
        ok.event = std::string(HIDDEN);
        ok.se = true;
        // The closing part is named only in this case; otherwise a tap on OK still raises its
        // event, and the viewer stays up for the caller.
        if (closeOnButtonTap) {
            closeButtonName = OK_PART;
        }
    } else {
        ok.visible = false;
        closingSE = std::string();
    }
    (*partsConfig)[OK_PART] = ok;
}

TextViewer::~TextViewer() = default;

void TextViewer::setTitle(std::string title)
{
    title_ = std::move(title);
    if (titleField_) {
        titleField_->setText(title_);
    }
}

void TextViewer::setText(std::string text)
{
    text_ = std::move(text);
    if (scrollText_) {
        scrollText_->setText(text_);
    }
}

void TextViewer::setLinkHandler(engine::TextField::LinkHandler handler)
{
    linkHandler_ = std::move(handler);
    if (scrollText_) {
        scrollText_->setLinkHandler(linkHandler_);
    }
}

void TextViewer::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME_NAME);
    player->layoutAtCenter();
    const auto shown = player->display();
    // The raise is relative to the y that layoutAtCenter leaves, so it must come after it: a y of
    // 480 becomes 430.
    shown->setY(shown->y() - kPlayerRaise);
}

void TextViewer::initialize()
{
    SspjBasedControl::initialize();

    titleField_ = detail::makeDialogText(585, 52, title_, titleFieldFontSize);
    titleField_->setPosition(24, 222);
    titleField_->setAutoScale(true);
    titleField_->setFilter(detail::makeTitleGlow(0x000000));
    addChild(titleField_);

    scrollText_ = std::make_shared<engine::ScrollText>();
    scrollText_->setUseThemeStyle(false);
    scrollText_->setSize(545, 580);
    scrollText_->setPosition(44, 306);
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = scrollTextFontSize;
    format.color = kWhite;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Top;
    format.leading = scrollTextLeading;
    format.kerning = false;
    scrollText_->setTextFormat(format);
    // The format, the HTML mode and the link handler are set before the text, so the first text
    // already meets its final settings.
    scrollText_->setIsHtml(isHTML);
    if (linkHandler_) {
        scrollText_->setLinkHandler(linkHandler_);
    }
    scrollText_->setText(text_);
    addChild(scrollText_);

    if (!useOkButton_) {
        addAnswerButtons();
    }
}

void TextViewer::addAnswerButtons()
{
    // Without a store the skin is null, which makeDialogButton accepts.
    const auto skin = assets_ ? assets_->getTexture(BUTTON_SKIN) : nullptr;
    agreeButton_ = detail::makeDialogButton(AGREE_LABEL, skin, kButtonFontSize);
    agreeButton_->setPosition(80, 906);
    agreeListener_ = agreeButton_->addEventListener(
        engine::Button::TRIGGERED, [this](engine::Event&) { answer(SoundManager::SE_DONE, ACCEPT); });
    addChild(agreeButton_);
    disagreeButton_ = detail::makeDialogButton(DISAGREE_LABEL, skin, kButtonFontSize);
    disagreeButton_->setPosition(386, 906);
    disagreeListener_ = disagreeButton_->addEventListener(
        engine::Button::TRIGGERED, [this](engine::Event&) { answer(SoundManager::SE_CANCEL, REJECT); });
    addChild(disagreeButton_);
}

void TextViewer::answer(const char* sound, const char* event)
{
    // Once the closing has begun, a tap on either button is dropped, so the viewer cannot report a
    // second answer.
    if (isClosing) {
        return;
    }
    // The handlers may drop the last owner of the viewer.
    const auto self = weak_from_this().lock();
    playSound(sound);
    dispatchEventWith(event);
    // A handler may have disposed the viewer itself; `self` keeps the object alive so that this
    // check can still be made.
    if (!disposed()) {
        startClosing();
    }
}

void TextViewer::dispose()
{
    if (disposed()) {
        return;
    }
    // The button listeners capture a bare `this`, so they are released before the base takes the
    // viewer apart.
    agreeListener_.reset();
    disagreeListener_.reset();
    SspjBasedControl::dispose();
}

} // namespace vesk::common
