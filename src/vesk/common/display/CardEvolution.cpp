/*
 * Runs a short one-way sequence: start() queues two stills, show() puts them on screen with a
 * fade, and a touch leads to end(). The state guards each step, so late load reports and repeated
 * touches change nothing. end() and dispose() share release(), which can run twice because it
 * clears what it frees. The view must be owned by a shared_ptr, as the load callback and end()
 * rely on it.
 */
#include "vesk/common/display/CardEvolution.hpp"

#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/Tween.hpp"

namespace vesk::common {

namespace {

std::shared_ptr<utils::IAssetManager> ownLayer()
{
    auto layer = std::make_shared<LayeredAssets>(nullptr);
    layer->setPathResolver(
        [](const std::string& path) { return utils::AssetUtil::resolveNativeResFile(path); });
    return layer;
}

} // namespace

CardEvolution::CardEvolution(data::CmddCardGacha card, engine::Juggler& juggler, StoreFactory makeStore)
    : card_(std::move(card)), juggler_(juggler), makeStore_(std::move(makeStore))
{
    // Takes the touch wherever the stills are, or when none could be shown.
    hitArea_ = std::make_shared<engine::Quad>(640, 1136, 0x000000);
    hitArea_->setAlpha(0);
    addChild(hitArea_);
}

// The juggler shares ownership of the tween, which would otherwise go on running after the view is
// gone.
CardEvolution::~CardEvolution()
{
    if (fade_) {
        juggler_.remove(fade_.get());
    }
}

std::string CardEvolution::stillFile(const std::string& name)
{
    return utils::AssetUtil::resolveOutsideName("common/still/" + name + ".jpg");
}

// Works once per view: a later call, or one after disposal, returns at once and its callback is
// dropped.
void CardEvolution::start(std::function<void()> callback)
{
    if (state_ != State::Idle || disposed()) {
        return;
    }
    callback_ = std::move(callback);
    state_ = State::Loading;
    store_ = makeStore_ ? makeStore_() : ownLayer();
    // A missing name still queues a file, built from "common/still/.jpg"; show() leaves out a
    // still that has no texture.
    store_->enqueueWithName(std::filesystem::path(stillFile(card_.evolutionBeforeUrl.value_or(""))),
                            std::string(BEFORE_EVOLUTION));
    store_->enqueueWithName(std::filesystem::path(stillFile(card_.evolutionAfterUrl.value_or(""))),
                            std::string(AFTER_EVOLUTION));
    const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    store_->loadQueue([this, weak](double ratio) {
        // The weak pointer is tested before the state, since the view may be gone when the load
        // reports. Testing for Loading lets show() run once even if the full ratio is reported
        // again, and not after dispose().
        if (ratio >= 1 && weak.lock() && state_ == State::Loading) {
            show();
        }
    });
}

void CardEvolution::show()
{
    state_ = State::Showing;
    // Only pictures that did load are shown.
    if (auto texture = store_->getTexture(BEFORE_EVOLUTION)) {
        before_ = std::make_shared<engine::Image>(std::move(texture));
        // The stills let touches through to the hit area beneath them.
        before_->setTouchable(false);
        addChild(before_);
    }
    if (auto texture = store_->getTexture(AFTER_EVOLUTION)) {
        after_ = std::make_shared<engine::Image>(std::move(texture));
        after_->setTouchable(false);
        after_->setAlpha(0);
        addChild(after_);
        // The second still starts invisible, waits one second and then fades in for another, so it
        // is fully shown after two.
        fade_ = std::make_shared<engine::Tween>(FADE_SECONDS);
        fade_->setDelay(FADE_DELAY);
        const std::shared_ptr<engine::DisplayObject> picture = after_;
        fade_->animate(picture, &engine::DisplayObject::alpha, &engine::DisplayObject::setAlpha, 1.0);
        juggler_.add(fade_);
    }
    touch_ = addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) {
        if (state_ == State::Showing &&
            static_cast<engine::TouchEvent&>(event).touch(*this, engine::TouchPhase::Began)) {
            end();
        }
    });
}

void CardEvolution::end()
{
    // The state changes first, so a touch that arrives during the steps below can't end the view
    // again.
    state_ = State::Ended;
    // Keeps the view alive to the end of this method, even if the callback drops the last outside
    // reference.
    const auto self = shared_from_this();
    if (fade_) {
        juggler_.remove(fade_.get());
        fade_.reset();
    }
    SoundManager::instance().playSE(SoundManager::SE_DONE, true);
    release();
    // Everything is released before the caller is told, and the callback is moved out so that it
    // can't run a second time.
    if (auto callback = std::move(callback_)) {
        callback();
    }
}

void CardEvolution::release()
{
    if (fade_) {
        juggler_.remove(fade_.get());
        fade_.reset();
    }
    // The pictures go before the store that supplied their textures.
    for (auto* picture : {&before_, &after_}) {
        if (*picture) {
            (*picture)->removeFromParent(true);
            picture->reset();
        }
    }
    if (store_) {
        store_->dispose();
        store_.reset();
    }
}

// Ends the view silently: the callback is dropped uncalled, and a load still under way finds the
// state Ended and shows nothing.
void CardEvolution::dispose()
{
    touch_.reset();
    release();
    callback_ = nullptr;
    state_ = State::Ended;
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::common
