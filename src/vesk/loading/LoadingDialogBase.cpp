/*
 * Holds the parts that loading dialogs share. The animation is made in the constructor, but the
 * label and the bar only in initialize, and only if detail mode is on by then. The setters test
 * for these parts, so calls that come too early or after dispose change nothing.
 */
#include "vesk/loading/LoadingDialogBase.hpp"

#include "vesk/loading/LoadingAnimation.hpp"

#include "engine/ui/Label.hpp"
#include "engine/ui/ProgressBar.hpp"

namespace vesk::loading {
namespace {

engine::GroupLayout freeLayout()
{
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::None;
    return layout;
}

engine::GroupLayout detailLayout()
{
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.horizontalAlign = engine::HAlign::Center;
    layout.verticalAlign = engine::VAlign::Top;
    // Padding of 200 on each side leaves 240 by 736 of the 640 by 1136 group for the label and the
    // bar.
    layout.paddingTop = layout.paddingRight = layout.paddingBottom = layout.paddingLeft = 200;
    layout.gap = 20;
    return layout;
}

} // namespace

LoadingDialogBase::LoadingDialogBase(const LoadingLayer::Bundle& bundle) : engine::LayoutGroup(freeLayout())
{
    if (bundle) {
        animation_ = std::make_shared<LoadingAnimation>(bundle);
    }
}

LoadingDialogBase::~LoadingDialogBase() = default;

void LoadingDialogBase::initialize()
{
    engine::LayoutGroup::initialize();
    // Added before the detail group so that the text and the bar are drawn over the backdrop.
    if (animation_) {
        addChild(animation_);
    }
    // The mode is read once, here; turning it on afterwards creates no label or bar.
    if (!isDetailMode_) {
        return;
    }
    auto group = std::make_shared<engine::LayoutGroup>(detailLayout());
    group->setSize(LoadingLayer::WIDTH, LoadingLayer::HEIGHT);
    label_ = std::make_shared<engine::Label>(DETAIL_TEXT);
    bar_ = std::make_shared<engine::ProgressBar>(0, 100, 0);
    group->addChild(label_);
    group->addChild(bar_);
    addChild(group);
}

void LoadingDialogBase::startLoadingAnimation()
{
    if (animation_) {
        animation_->start();
    }
}

void LoadingDialogBase::stopLoadingAnimation()
{
    if (animation_) {
        animation_->stop();
    }
}

void LoadingDialogBase::setProgressBarValue(float value)
{
    if (isDetailMode_ && bar_) {
        bar_->setValue(value);
    }
}

void LoadingDialogBase::setLabelText(const std::string& text)
{
    if (isDetailMode_ && label_) {
        label_->setText(text);
    }
}

void LoadingDialogBase::dispose()
{
    engine::LayoutGroup::dispose();
    animation_.reset();
    label_.reset();
    bar_.reset();
}

std::string LoadingDialogBase::phaseText(int phase, int phases)
{
    return std::string(DETAIL_TEXT) + " " + std::to_string(phase) + "/" + std::to_string(phases);
}

void LoadingDialogBase::showPhase(int phase, int phases)
{
    // A phase announced before the parts exist is not remembered, so the dialog will not show it
    // later.
    if (isInitialized()) {
        setProgressBarValue(0);
        setLabelText(phaseText(phase, phases));
    }
}

std::function<void(double)> LoadingDialogBase::whileAlive(std::function<void(double)> step)
{
    // The handler holds the dialog weakly, so a loader that keeps the handler does not keep the
    // dialog alive; the lock then holds it for the length of one call. The dialog must already be
    // owned by a shared_ptr: in a constructor weak_from_this() is empty, and the handler would
    // never reach the step.
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()),
            step = std::move(step)](double ratio) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            step(ratio);
        }
    };
}

} // namespace vesk::loading
