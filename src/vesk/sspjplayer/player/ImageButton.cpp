/*
 * Shows one of several textures according to the button state and reports taps to the root
 * animation player. The constructor only stores textures and sets first skins; initialize then
 * reads the part's configuration, which may generate a pressed look or turn on toggle mode. Every
 * texture change goes through up_ and down_ followed by applySkins, and generated_ tracks the
 * copies this button rendered itself.
 */
#include "vesk/sspjplayer/player/ImageButton.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/RenderTexture.hpp"
#include "engine/ui/Theme.hpp"

#include <cmath>

namespace vesk::sspjplayer {

namespace {

// Skins take no touches, so a touch that began on the button keeps it as its target when the
// skin is swapped for the pressed one.
std::shared_ptr<engine::DisplayObject> skinOf(const std::shared_ptr<engine::Texture>& texture)
{
    // A state without a texture gets a null skin, which lets the down and disabled textures be
    // left out.
    if (!texture) {
        return nullptr;
    }
    auto skin = std::make_shared<engine::Image>(texture);
    skin->setTouchable(false);
    return skin;
}

} // namespace

ImageButton::ImageButton(PartAnimePlayer& partPlayer, std::shared_ptr<engine::Texture> upTexture,
                         std::shared_ptr<engine::Texture> downTexture,
                         std::shared_ptr<engine::Texture> disabledTexture)
    : parentPlayer_(std::static_pointer_cast<PartAnimePlayer>(partPlayer.weak_from_this().lock())),
      up_(std::move(upTexture)), down_(std::move(downTexture)), disabled_(std::move(disabledTexture))
{
    setUseThemeStyle(false);
    setPadding(0);
    applySkins();
}

engine::Renderer* ImageButton::renderer() const
{
    const auto part = parentPlayer_.lock();
    // Yields null once the part is gone or has no root player, and generateDownStateTexture turns
    // that null into an error.
    AnimePlayer* root = part ? part->rootPlayer() : nullptr;
    return root != nullptr ? root->context().renderer : nullptr;
}

void ImageButton::initialize()
{
    Button::initialize();
    engine::TextFormat format = labelFormat();
    format.font = FONT_NAME;
    format.bold = true;
    format.size = FONT_SIZE;
    const auto part = parentPlayer_.lock();
    const std::shared_ptr<PartConfig> config = part ? part->config() : nullptr;
    if (config) {
        if (PartConfig::given(config->text)) {
            setLabel(config->text);
        }
        if (PartConfig::given(config->fontSize)) {
            format.size = static_cast<float>(config->fontSize);
        }
        if (PartConfig::given(config->fontColor)) {
            format.color = config->fontColor;
        }
        // The generated down look takes precedence: a part configured with both settings does not
        // enter toggle mode. The scale becomes 1 because the brighter texture already marks the
        // press.
        if (PartConfig::given(config->generateDownCell)) {
            down_ = generateDownStateTexture(renderer(), up_);
            generated_.push_back(down_);
            scaleWhenDown_ = 1;
        } else if (PartConfig::given(config->toggle)) {
            isToggleMode_ = true;
            selected_ = false;
            // With no down texture given, the original look moves to down_ and a grey copy becomes
            // the up look. The button therefore starts grey while unselected and shows its full
            // colour once selected.
            if (!down_) {
                down_ = up_;
                up_ = generateDownStateTexture(renderer(), down_, "saturation");
                generated_.push_back(up_);
                scaleWhenDown_ = 0.9F;
            }
        }
    }
    setLabelFormat(format);
    applySkins();
}

std::shared_ptr<engine::Texture> ImageButton::generateDownStateTexture(
    engine::Renderer* renderer, const std::shared_ptr<engine::Texture>& base, const std::string& filterType)
{
    if (renderer == nullptr) {
        throw engine::Error("generateDownStateTexture: no renderer");
    }
    auto image = std::make_shared<engine::Image>(base);
    auto filter = std::make_shared<engine::ColorMatrixFilter>();
    if (filterType == "brightness") {
        filter->adjustBrightness(0.25F);
    } else if (filterType == "saturation") {
        filter->adjustSaturation(-1);
    }
    image->setFilter(filter);
    // Sizes are rounded up so that a fractional edge still fits: a width of 10.2 gives a target 11
    // wide.
    auto target = engine::RenderTexture::create(*renderer, static_cast<int>(std::ceil(base->width())),
                                                static_cast<int>(std::ceil(base->height())), base->scale());
    target->draw(*renderer, *image, engine::Matrix{});
    image->setFilter(nullptr);
    image->dispose();
    return target;
}

void ImageButton::changeTextures(std::shared_ptr<engine::Texture> upTexture,
                                 std::shared_ptr<engine::Texture> downTexture)
{
    if (!downTexture) {
        // Generated before upTexture is moved from below, since the grey copy is drawn from it.
        downTexture = generateDownStateTexture(renderer(), upTexture, "saturation");
        generated_.push_back(downTexture);
    }
    up_ = std::move(upTexture);
    down_ = std::move(downTexture);
    // Runs after both fields hold their new values, so a copy just generated is kept while earlier
    // ones are let go.
    releaseGenerated(up_, down_);
    applySkins();
}

void ImageButton::setUpTexture(std::shared_ptr<engine::Texture> upTexture)
{
    up_ = std::move(upTexture);
    releaseGenerated(up_, down_);
    applySkins();
}

bool ImageButton::isSelected() const
{
    if (!isToggleMode_) {
        throw engine::Error("Not in toggle mode");
    }
    return selected_;
}

void ImageButton::setIsSelected(bool selected)
{
    if (!isToggleMode_) {
        throw engine::Error("Not in toggle mode");
    }
    // The swap is its own inverse, so doing it for an unchanged value would show the look of the
    // opposite state.
    if (selected != selected_) {
        selected_ = selected;
        swapLooks();
    }
}

void ImageButton::swapLooks()
{
    std::swap(up_, down_);
    applySkins();
}

void ImageButton::applySkins()
{
    setSkin(State::Up, skinOf(up_));
    setSkin(State::Down, skinOf(down_));
    setSkin(State::Disabled, skinOf(disabled_));
}

void ImageButton::releaseGenerated(const std::shared_ptr<engine::Texture>& keep1,
                                   const std::shared_ptr<engine::Texture>& keep2)
{
    // Only copies made by this button are in the list, so textures supplied by callers are not
    // affected here.
    std::erase_if(generated_, [&](const auto& t) { return t != keep1 && t != keep2; });
}

void ImageButton::draw()
{
    Button::draw();
    const std::shared_ptr<engine::DisplayObject> skin = currentSkin();
    if (!skin) {
        return;
    }
    // The pressed skin shrinks around its centre. At width 100 and scale 0.9 it is drawn 90 wide
    // and moved right by 5, leaving equal margins.
    if (state() == State::Down && scaleWhenDown_ != 1) {
        skin->setScaleX(skin->scaleX() * scaleWhenDown_);
        skin->setScaleY(skin->scaleY() * scaleWhenDown_);
        skin->setPosition(actualWidth() * (1 - scaleWhenDown_) / 2,
                          actualHeight() * (1 - scaleWhenDown_) / 2);
    } else {
        skin->setPosition(0, 0);
    }
}

void ImageButton::trigger()
{
    // Listeners may dispose the part or the player: hold the part and look again after each step.
    const auto weakSelf = weak_from_this();
    if (isToggleMode_) {
        // State and looks change before the event goes out, so a listener that calls isSelected
        // reads the new value.
        selected_ = !selected_;
        swapLooks();
        dispatchEventWith(CHANGE);
    }
    if (weakSelf.expired() || disposed()) {
        return;
    }
    Button::trigger();
    // Locked again after Button::trigger, whose listeners may have disposed this button or its
    // part. The root player is told last, and only if both are still in use.
    const auto part = parentPlayer_.lock();
    if (!part || part->isDisposed() || disposed()) {
        return;
    }
    if (const auto root = part->rootPlayerShared()) {
        root->firePartButtonTriggeredEvent(part->partName());
    }
}

void ImageButton::dispose()
{
    Button::dispose();
    up_.reset();
    down_.reset();
    disabled_.reset();
    generated_.clear();
    // With the part released, renderer() returns null from here on.
    parentPlayer_.reset();
}

} // namespace vesk::sspjplayer
