/*
 * Draws a list row as a small animation built anew for each assist it is given. drawNewData()
 * takes the project and icons from the page found among the row's parents, and the player creates
 * the bar through a factory. Taps on the detail button go back to that page, while customHitTest()
 * keeps them from counting as touches of the row.
 */
#include "vesk/quest/display/AssistListItemRenderer.hpp"

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/display/AssistSelectButton.hpp"
#include "vesk/quest/display/AssistSelector.hpp"
#include "vesk/quest/display/detail/PartLookup.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

namespace vesk::quest {

AssistListItemRenderer::AssistListItemRenderer() : common::ImageItemRenderer(WIDTH, HEIGHT) {}

AssistListItemRenderer::~AssistListItemRenderer() = default;

// Null while the row isn't attached below a page, so callers look it up each time instead of
// storing it.
AssistSelector* AssistListItemRenderer::findPage() const
{
    for (auto parent = this->parent(); parent != nullptr; parent = parent->parent()) {
        if (auto* page = dynamic_cast<AssistSelector*>(parent.get())) {
            return page;
        }
    }
    return nullptr;
}

std::shared_ptr<model::AssistInfo> AssistListItemRenderer::assist() const
{
    const auto* item = data();
    // The pointer form of any_cast gives null for another type instead of throwing, so an empty or
    // foreign item counts as no assist.
    const auto* assist = item != nullptr ? std::any_cast<std::shared_ptr<model::AssistInfo>>(item) : nullptr;
    return assist != nullptr ? *assist : nullptr;
}

// The old drawing goes before the checks, so a row that lost its data or page ends up blank
// instead of showing the previous player.
void AssistListItemRenderer::drawNewData()
{
    disposeImages();
    AssistSelector* page = findPage();
    const auto shown = assist();
    const auto& make = common::SspjBasedControl::services().makePlayer;
    if (page == nullptr || !shown || !make) {
        return;
    }
    parts_ = std::make_shared<common::ControlPartTable>();
    auto& bar = (*parts_)[AssistSelectButton::PART_NAME];
    const common::CharIconManager& icons = page->charIconManager();
    // The factory holds the page's icons by reference, so they must outlive its use. bar_ is weak
    // and merely observes the bar made here.
    bar.playerFactory = [this, &icons](const sspjplayer::PartAnimePlayerParams& params) {
        auto made = std::make_shared<AssistSelectButton>(params, icons);
        bar_ = made;
        return made;
    };
    (*parts_)[DETAIL_BUTTON].objectType = "button";
    (*parts_)[FRIEND_MARK].visible = shown->isFriend;
    player_ = make(page->itemProject());
    player_->setParts(parts_);
    player_->start({}, ANIME);
    player_->setIsAutoPlay(true);
    player_->setIsRepeatMode(false);
    // The slide-in's canvas, not its root, starts 32 from the row's left edge.
    player_->layoutAtCenter();
    player_->display()->setX(PLAYER_X);
    addChild(player_->display());
    player_->play();
    partTriggered_ = player_->onPartTriggered([this](const std::string& part) { onPartTriggered(part); });
    // bar_ is empty if the animation never asked for the bar; the row then stays without its
    // details.
    if (const auto made = bar_.lock()) {
        made->setAssist(shown);
    }
}

void AssistListItemRenderer::onPartTriggered(const std::string& partName)
{
    if (partName != DETAIL_BUTTON) {
        return;
    }
    // The assist is read at the tap, not captured when drawing, so it matches the row's current
    // data.
    if (const auto shown = assist()) {
        if (AssistSelector* page = findPage()) {
            page->onAssistDetailButtonTriggered(shown);
        }
    }
}

// The point is converted to global coordinates because both bounds are taken there. A point
// outside the drawing misses, as does one on the detail button.
bool AssistListItemRenderer::customHitTest(engine::Point local) const
{
    if (!player_) {
        return false;
    }
    const auto display = player_->display();
    const auto global = localToGlobal(local);
    if (!display->boundsIn(nullptr).contains(global)) {
        return false;
    }
    const auto container = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(display);
    const auto detailButton = container ? detail::findPart(*container, DETAIL_BUTTON) : nullptr;
    return !(detailButton && detailButton->boundsIn(nullptr).contains(global));
}

// The listener is released first, so no part event reaches the row during teardown. Calling it
// with nothing drawn is harmless.
void AssistListItemRenderer::disposeImages()
{
    partTriggered_.reset();
    if (player_) {
        player_->display()->removeFromParent();
        player_->dispose();
        player_.reset();
    }
    bar_.reset();
}

void AssistListItemRenderer::dispose()
{
    disposeImages();
    common::ImageItemRenderer::dispose();
}

} // namespace vesk::quest
