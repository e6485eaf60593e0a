/*
 * Follows the waiting-reply count and the errors of a command channel and turns them into a dark
 * layer with one of two pictures. A positive count fades the layer in and a count of zero takes it
 * away, while an error skips the fade and arms the tap that leads back to the title. Both paths
 * share one tween, one alpha and the error flag, so each path stops the old fade before it sets
 * its own state. The pictures are looked up once, in the constructor, so their textures must be
 * loaded before it runs.
 */
#include "vesk/common/display/NetworkView.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/Tween.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::common {

namespace {

std::shared_ptr<engine::Image> pictureOf(const IAssets& assets, const char* name)
{
    // A texture that is not loaded gives null, and the overlay then works without that picture.
    auto texture = assets.getTexture(name);
    if (!texture) {
        return nullptr;
    }
    auto image = std::make_shared<engine::Image>(std::move(texture));
    image->setTouchable(false);
    return image;
}

} // namespace

NetworkView::NetworkView(std::shared_ptr<IAssets> assets, Context context)
    : assets_(std::move(assets)), context_(std::move(context))
{
    shade_ = std::make_shared<engine::Quad>(STAGE_WIDTH, STAGE_HEIGHT, 0x000000);
    // Added first, so the pictures added later are drawn over it.
    addChild(shade_);
    if (assets_) {
        loading_ = pictureOf(*assets_, LOADING_IMG);
        error_ = pictureOf(*assets_, ERROR_IMG);
    }
    if (loading_) {
        loading_->setPosition(430, 1080);
        addChild(loading_);
    }
    if (error_) {
        // Centred from the picture's own size: one of 640 by 400 is placed at (0, 368).
        error_->setPosition((STAGE_WIDTH - error_->width()) / 2, (STAGE_HEIGHT - error_->height()) / 2);
        error_->setVisible(false);
        addChild(error_);
    }

    if (auto* channel = context_.channel) {
        channelListeners_.add(
            channel->addEventListener(net::WsClient::NUM_WAITING_RESPONSES_CHANGED, [this](engine::Event& e) {
                // An event without a count is taken as zero and hides the overlay.
                const int* count = e.dataAs<int>();
                onCountChanged(count ? *count : 0);
            }));
        channelListeners_.add(channel->addEventListener(net::WsClient::ERROR, [this](engine::Event& e) {
            const auto* error = e.dataAs<std::shared_ptr<data::Message>>();
            onError(error ? *error : nullptr);
        }));
        // DISCONNECTED and RECONNECTED change nothing here.
    }
    touchListener_ = addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& e) { onTouch(e); });
}

NetworkView::~NetworkView()
{
    // The tween's callbacks hold a bare this, so it must leave the juggler before the overlay is
    // gone.
    stopFade();
}

void NetworkView::enqueuePkgAssets(utils::IAssetManager& store)
{
    store.enqueueWithName(
        std::filesystem::path(utils::AssetUtil::resolveNativePkgFile("common/image/network/network.rqz")),
        std::string(LOADING_IMG));
    store.enqueueWithName(
        std::filesystem::path(utils::AssetUtil::resolveNativePkgFile("common/image/network/network_err.jpg")),
        std::string(ERROR_IMG));
}

bool NetworkView::fading() const
{
    // fade_ keeps its tween after the fade has run out, so the juggler is asked whether it still
    // runs.
    return fade_ && context_.juggler && context_.juggler->contains(fade_.get());
}

void NetworkView::stopFade()
{
    if (fade_ && context_.juggler) {
        context_.juggler->remove(fade_.get());
    }
    fade_.reset();
}

void NetworkView::bringToTop()
{
    if (auto parent = this->parent()) {
        parent->setChildIndex(*this, parent->numChildren() - 1);
    }
}

void NetworkView::showPicture(bool errorPicture)
{
    if (loading_) {
        loading_->setVisible(!errorPicture);
    }
    if (error_) {
        error_->setVisible(errorPicture);
    }
}

void NetworkView::onCountChanged(int count)
{
    isErrorMode_ = false;
    if (count <= 0) {
        stopFade();
        setVisible(false);
        return;
    }
    // Counts going 1, 2, 1 start one fade only; the later changes find the overlay visible and
    // leave its alpha alone.
    if (visible()) {
        return;
    }
    bringToTop();
    setAlpha(0);
    showPicture(false);
    setVisible(true);
    stopFade();
    if (context_.juggler) {
        fade_ = std::make_shared<engine::Tween>(FADE_SECONDS);
        fade_->animate([this] { return static_cast<double>(alpha()); },
                       [this](double v) { setAlpha(static_cast<float>(v)); }, MAX_ALPHA);
        context_.juggler->add(fade_);
    } else {
        // Without a juggler nothing could move the alpha, so the full darkness is set at once.
        setAlpha(static_cast<float>(MAX_ALPHA));
    }
}

void NetworkView::onError(const std::shared_ptr<data::Message>& error)
{
    // A fade still running would overwrite the alpha set below.
    stopFade();
    bringToTop();
    setAlpha(static_cast<float>(MAX_ALPHA));
    showPicture(true);
    setVisible(true);
    isErrorMode_ = true;
    // The cast of a null error gives null, so such an error shows the picture without a dialog.
    if (const auto* maintenance = dynamic_cast<const data::CmdServerMaintenance*>(error.get())) {
        const auto& text = maintenance->message;
        showMaintenance(text && !text->empty() ? *text : std::string(MAINTENANCE_MESSAGE));
    }
}

void NetworkView::showMaintenance(const std::string& message)
{
    auto project = assets_ ? assets_->getProject(Projects::POPUP().id) : nullptr;
    dialog_ = std::make_shared<OkDialog>(std::move(project), message);
    // The dialog can close long after this call, so quit is looked up in the context only then.
    dialogClosed_ = dialog_->addEventListener(SspjBasedControl::CLOSED, [this](engine::Event&) {
        if (context_.quit) {
            context_.quit();
        }
    });
    if (context_.addPopUp) {
        context_.addPopUp(dialog_);
    } else if (auto* popUps = engine::PopUpManager::current()) {
        popUps->addPopUp(dialog_);
    }
}

void NetworkView::onTouch(engine::Event& event)
{
    if (!isErrorMode_ || !followsTouches_) {
        return;
    }
    const auto& touch = static_cast<engine::TouchEvent&>(event);
    if (!touch.touch(*this, engine::TouchPhase::Began)) {
        return;
    }
    // A false result leaves followsTouches_ set, so the next tap tries again.
    if (context_.returnToTitle && context_.returnToTitle(*this)) {
        // The return has started: from now on touches are only swallowed.
        followsTouches_ = false;
    }
}

void NetworkView::clear()
{
    stopFade();
    setVisible(false);
    isErrorMode_ = false;
}

void NetworkView::dispose()
{
    stopFade();
    // The listeners capture this, so they are let go before the base class is disposed.
    channelListeners_.clear();
    touchListener_ = {};
    dialogClosed_ = {};
    dialog_.reset();
    engine::DisplayObjectContainer::dispose();
}

} // namespace vesk::common
