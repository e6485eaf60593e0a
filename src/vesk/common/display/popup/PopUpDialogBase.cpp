/*
 * Gives the pop-ups their shared course: play the opening, reveal the content, take one answer,
 * close. The first draw starts the opening, whose end calls onInitialAnimationEnd; a button then
 * stores its result code and starts the closing. Subclasses set the animation name, the opening's
 * last frame and the closing style before the first draw, and may pass their content through
 * setContent.
 */
#include "vesk/common/display/popup/PopUpDialogBase.hpp"

#include "vesk/common/utils/SoundManager.hpp"

namespace vesk::common {

namespace {

constexpr const char* kStart = "_start";
constexpr const char* kEnd = "_end";

} // namespace

PopUpDialogBase::PopUpDialogBase(ProjectPtr project) : SspjBasedControl(std::move(project))
{
    auto& parts = *partsConfig;
    for (const char* name : {"popup_yes_btn", "popup_yes_btn_1"}) {
        parts[name] = ControlPart::button(RESULT_YES);
    }
    for (const char* name : {"popup_no_btn", "popup_no_btn_1", "popup_close_btn"}) {
        parts[name] = ControlPart::button(RESULT_NO);
    }
    for (const char* name : {"popup_ok_btn", "popup_ok_btn_1"}) {
        parts[name] = ControlPart::button(RESULT_OK);
    }
    parts["popup_purchase_btn"] = ControlPart::button(RESULT_PURCHASE);
    // The sound depends on the answer, so onButtonTriggered plays it.
    closingSE.reset();
}

void PopUpDialogBase::startPlayer()
{
    player->setIsRepeatMode(false);
    // draw plays the opening itself, as a bounded stretch.
    player->setIsAutoPlay(false);
    player->start({}, animeName.value_or(std::string()));
    player->layoutAtCenter();
}

void PopUpDialogBase::draw()
{
    const auto& contextLost = services().contextLost;
    if (contextLost && contextLost()) {
        // Tries again shortly, with firstDraw_ unchanged, so the opening is not lost while there
        // is no context to draw in.
        schedule().delayCall(guarded([](SspjBasedControl& self) { self.invalidate(); }), 0.001);
        return;
    }
    SspjBasedControl::draw();
    if (!firstDraw_ || !player) {
        return;
    }
    firstDraw_ = false;
    // Both ends are measured from the _start label: with an end frame of 6 the opening runs from
    // _start + 0 to _start + 6, and an animated closing later goes on from _start + 6 to _end.
    player->playLabel2Label(kStart, kStart, guarded([](SspjBasedControl& self) {
                                // A tap during the opening may have started the closing already.
                                if (!self.closing()) {
                                    static_cast<PopUpDialogBase&>(self).onInitialAnimationEnd();
                                }
                            }),
                            0, initialAnimationEndFrame);
}

void PopUpDialogBase::onButtonTriggered(const std::string& partName)
{
    if (isClosing) {
        return;
    }
    // A part without a result code still closes the pop-up, but with no sound from here and the
    // result unchanged.
    if (const auto found = partsConfig->find(partName);
        found != partsConfig->end() && found->second.resultCode) {
        result = *found->second.resultCode;
        playSound(result == RESULT_CANCEL || result == RESULT_NO ? SoundManager::SE_CANCEL
                                                                 : SoundManager::SE_DONE);
    }
    startClosing();
}

void PopUpDialogBase::setContent(std::shared_ptr<engine::DisplayObject> shown, bool disposeOnClose)
{
    content = std::move(shown);
    disposeContentOnClose_ = disposeOnClose;
    content->setVisible(false);
    addChild(content);
}

void PopUpDialogBase::onInitialAnimationEnd()
{
    if (content) {
        content->setVisible(true);
    }
}

void PopUpDialogBase::startClosing()
{
    if (!animatedClosing) {
        SspjBasedControl::startClosing();
        return;
    }
    if (isClosing) {
        return;
    }
    // Set before the closing plays, so later taps and a second call are ignored meanwhile.
    isClosing = true;
    if (content && disposeContentOnClose_) {
        content->removeFromParent(true);
        content.reset();
    } else if (content) {
        // Content that is not to be disposed of is only hidden and stays a child.
        content->setVisible(false);
    }
    player->playLabel2Label(kStart, kEnd, guarded([](SspjBasedControl& self) {
                                static_cast<PopUpDialogBase&>(self).onCloseAnimationEnd();
                            }),
                            initialAnimationEndFrame, 0);
}

std::shared_ptr<engine::TextField> PopUpDialogBase::makeTextField(float x, float y, float width, float height,
                                                                  const std::string& text, float size)
{
    engine::TextFormat format;
    format.font = font;
    format.size = size;
    format.color = textColor;
    auto field = std::make_shared<engine::TextField>(width, height, text, format);
    field->setPosition(x, y);
    field->setTouchable(false);
    return field;
}

std::shared_ptr<engine::Component> PopUpDialogBase::makeImage(const std::string& file)
{
    const auto& make = services().makeImage;
    // Null when no image maker is set, so callers must check.
    return make ? make(file) : nullptr;
}

} // namespace vesk::common
