/*
 * Builds the message field and a stopped clip in initialize(), starts the clip once the opening
 * has played, and takes both away on closing. The clip is a child of its own, outside the base's
 * content, so dropClip() has to run on the animated way and on the immediate one. The time of
 * showing, read from the juggler's clock, decides in close() which of the two is taken.
 */
#include "vesk/common/display/popup/ProcessingPopup.hpp"

#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::common {

ProcessingPopup::ProcessingPopup(ProjectPtr project, std::string message,
                                 std::shared_ptr<engine::TimelineBundle> bundle, std::string linkage)
    : PopUpDialogBase(std::move(project)), message_(std::move(message)), bundle_(std::move(bundle)),
      linkage_(std::move(linkage))
{
    animeName = "popup_ok";
    initialAnimationEndFrame = 6;
    animatedClosing = true;
    (*partsConfig)["popup_ok_btn"].visible = false;
}

double ProcessingPopup::nowMilliseconds()
{
    // Without a juggler the clock stays at 0, so an unforced close() sees no time passed and
    // removes the pop-up at once.
    const auto* juggler = services().juggler;
    return juggler ? juggler->elapsedTime() * 1000 : 0;
}

void ProcessingPopup::initialize()
{
    PopUpDialogBase::initialize();
    if (bundle_) {
        clip_ = bundle_->createClip("loading", linkage_);
        clip_->stop();
        clip_->setScale(0.6F);
        clip_->setPosition(300, 410);
        clip_->setTouchable(false);
        addChild(clip_);
    }
    auto field = makeTextField(58, 500, 496, 240, message_, 24);
    setContent(field, true);
    shownAt_ = nowMilliseconds();
}

void ProcessingPopup::setMessage(std::string text)
{
    message_ = std::move(text);
    if (const auto field = std::dynamic_pointer_cast<engine::TextField>(content)) {
        field->setText(message_);
    }
}

void ProcessingPopup::onInitialAnimationEnd()
{
    PopUpDialogBase::onInitialAnimationEnd();
    if (clip_) {
        clip_->setVisible(true);
        clip_->play();
    }
}

void ProcessingPopup::dropClip()
{
    if (!clip_) {
        return;
    }
    clip_->stop();
    clip_->setVisible(false);
    clip_->removeFromParent(true);
    clip_.reset();
}

void ProcessingPopup::startClosing()
{
    // A second request during the closing frames ends here instead of starting them over.
    if (isClosing) {
        return;
    }
    dropClip();
    PopUpDialogBase::startClosing();
}

void ProcessingPopup::close(bool force)
{
    if (disposed()) {
        return;
    }
    // Shown at 5000, a close at 5800 gives 800 and is forced; at 6000 the difference is 1000,
    // which is not less, so the closing plays.
    if (!force && nowMilliseconds() - shownAt_ < MIN_SHOWN_MILLISECONDS) {
        force = true;
    }
    if (!force) {
        if (const auto* popUps = engine::PopUpManager::current(); popUps && popUps->isPopUp(*this)) {
            startClosing();
        }
        return;
    }
    // Holds the object through the removal, which could let go of its last owner before dispose()
    // runs.
    const auto self = weak_from_this().lock();
    dropClip();
    if (content) {
        content->removeFromParent(true);
        content.reset();
    }
    removeFromParent(true);
    dispose();
}

} // namespace vesk::common
