/*
 * Shows the area map in a scrolling viewport, with a button for each area that can be shown,
 * arrows to scroll and a banner. The constructor picks and shifts the icons, and initialize builds
 * the canvas from them. Tapping an icon zooms the canvas in, stores the icon's index in selected_
 * and asks for the area's quests; the reply fills the detail menu. When the menu hides, the canvas
 * zooms back and the selection ends, while a departure from the menu empties the map and sends
 * DEPART. Callbacks that may come late hold the map weakly.
 */
#include "vesk/quest/display/AreaMap.hpp"

#include "vesk/quest/data/DepartureData.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"

#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/ImageButton.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScrollContainer.hpp"

#include <charconv>

namespace vesk::quest {
namespace {

// The part names of the four arrows; scrollByArrow tells the directions apart by the same strings,
// so the two must change together.
constexpr const char* ARROWS[] = {"quest_up", "quest_under", "quest_left", "quest_right"};

// Splits at every colon and keeps empty fields: "a::b" gives "a", "" and "b", and an empty text
// gives one empty field. For the last field the count passed to substr is huge, and substr cuts it
// at the end of the text.
std::vector<std::string> splitUrn(const std::string& urn)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto colon = urn.find(':', start);
        fields.push_back(urn.substr(start, colon - start));
        if (colon == std::string::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

// The whole text must be a number that fits an int. A leading minus is accepted; a plus, a space,
// trailing text or an overflow gives none.
std::optional<int> wholeNumber(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The button of the banner part at any depth of the player, or null.
sspjplayer::ImageButton* bannerButton(engine::DisplayObject& object)
{
    // A part with the banner's name ends the search of its own branch, even if its object is no
    // ImageButton; the caller then goes on with the siblings.
    if (auto* part = dynamic_cast<sspjplayer::PartAnimePlayer*>(&object);
        part != nullptr && part->name() == AreaMap::BANNER_PART_NAME) {
        return dynamic_cast<sspjplayer::ImageButton*>(part->object().get());
    }
    auto* container = dynamic_cast<engine::DisplayObjectContainer*>(&object);
    // An object that is no container has a null pointer here, so the loop ends before its first
    // step.
    for (std::size_t i = 0; container != nullptr && i < container->numChildren(); ++i) {
        if (auto* found = bannerButton(*container->childAt(i))) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// The base class is built before the members, so it still reads the project from assets before
// assets_ takes the pointer over. mapData and areaInfoById are read only in here; what is needed
// later is copied.
AreaMap::AreaMap(std::shared_ptr<common::IAssets> assets, const AreaMapData& mapData,
                 const AreaTable& areaInfoById, std::shared_ptr<data::CmddBanner> bannerInfo,
                 int clippingLevel, Services services)
    : common::SspjBasedControl(assets->getProject(common::Projects::AREA_MAP_ARROWS().id)),
      assets_(std::move(assets)), services_(std::move(services)), mapWidth_(mapData.width()),
      mapHeight_(mapData.height()), bannerInfo_(std::move(bannerInfo))
{
    // A negative level means the whole map. Only then must the map itself have a size, because a
    // clipped map is measured by its clipping rectangle.
    if (clippingLevel >= 0) {
        clipping_ = mapData.getClippingByLevel(clippingLevel);
        if (!clipping_) {
            throw engine::Error("Invalid clipping level: " + std::to_string(clippingLevel));
        }
        if (clipping_->width() <= 0 || clipping_->height() <= 0) {
            throw engine::Error("Clipping level " + std::to_string(clippingLevel) + " has no size");
        }
    } else if (mapWidth_ <= 0 || mapHeight_ <= 0) {
        throw engine::Error("The area map has no size");
    }
    for (const auto& icon : mapData.icons()) {
        // Icons without area info are dropped here, so later steps can take it that each kept icon
        // had an area.
        const auto area = areaInfoById.find(static_cast<std::uint32_t>(icon.id()));
        if (area == areaInfoById.end() || !area->second) {
            continue;
        }
        // The test comes before the shift because the rectangle and the icon are both still in
        // whole-map coordinates.
        if (clipping_ && !clipping_->contains(icon.x(), icon.y())) {
            continue;
        }
        // Shifts the icon so that the clipping's corner becomes the origin: with a corner at (100,
        // 50), an icon at (130, 90) moves to (30, 40).
        MapIconData kept = clipping_ ? icon.movedBy(-clipping_->x(), -clipping_->y()) : icon;
        kept.setIsNew(area->second->isNew);
        clippedIcons_.push_back(std::move(kept));
    }
    for (const char* arrow : ARROWS) {
        common::ControlPart part;
        part.objectType = "button";
        part.event =
            common::ControlPart::PartCallback([this](const std::string& name) { scrollByArrow(name); });
        (*partsConfig)[arrow] = part;
    }
    common::ControlPart banner;
    banner.objectType = "button";
    banner.se = true;
    banner.event = common::ControlPart::PartCallback([this](const std::string&) { onBannerTriggered(); });
    (*partsConfig)[BANNER_PART_NAME] = banner;
}

AreaMap::~AreaMap() = default;

// Reads the area from the fourth field: "a:quest:area:12" gives 12. The first field is not checked
// and fields after the fourth are ignored. Any other kind of link gives none, but a link to an
// area whose id is no whole number throws.
std::optional<int> AreaMap::areaIdOf(const std::string& urn)
{
    const auto fields = splitUrn(urn);
    if (fields.size() < 4 || fields[1] != "quest" || fields[2] != "area") {
        return std::nullopt;
    }
    const auto id = wholeNumber(fields[3]);
    if (!id) {
        throw engine::Error("Invalid URN (areaId is NaN): " + urn);
    }
    return id;
}

void AreaMap::initialize()
{
    // The viewport must exist before buttons or jumps are handled, since scrolling and zooming use
    // it without a null check.
    buildMap();
    common::SspjBasedControl::initialize();
    initBanner();
}

// Plays the opening and sets opened_ in its callback; until then onButtonTriggered lets no part
// act.
void AreaMap::startPlayer()
{
    player->setIsAutoPlay(false);
    player->start(ANIME, ANIME);
    player->layoutAtCenter();
    player->playLabel2Label(
        "_start", OPENING_END_LABEL,
        guarded([](common::SspjBasedControl& self) { static_cast<AreaMap&>(self).opened_ = true; }), 0, 0);
    makeDetailMenu();
}

// Makes the menu at most once; it stays null if there is no factory or the factory returns null,
// and onQuestList then closes the detail by itself.
void AreaMap::makeDetailMenu()
{
    if (!services_.detailMenu || detailMenu_) {
        return;
    }
    detailMenu_ = services_.detailMenu();
    if (!detailMenu_) {
        return;
    }
    // Calls zoomOut directly, since closeIconDetail would ask a still visible menu to hide again.
    listeners_.add(detailMenu_->addEventListener(QuestDetailMenu::HID, [this](engine::Event&) {
        zoomOut();
        common::OuterFrameBase::requestMarquee(this, MARQUEE_POSITION);
    }));
    // The event must carry a DepartureData; any_cast throws on another type.
    listeners_.add(detailMenu_->addEventListener(QuestDetailMenu::DEPART, [this](engine::Event& event) {
        onDepart(std::any_cast<DepartureData>(event.data()));
    }));
    // closeIconDetail goes by the menu's visibility, so the menu has to start hidden.
    detailMenu_->setVisible(false);
    addChild(detailMenu_);
}

// Adds the area id, which the menu is never given: restart passes it only the area's name and the
// missions. The data is then copied into the closing step, which may run after this call has
// returned.
void AreaMap::onDepart(DepartureData departure)
{
    if (!selected_) {
        throw engine::Error("departure without a selected area");
    }
    departure.areaId = static_cast<std::uint32_t>(shown_[*selected_].data.id());
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    auto atBlack = [weak, departure = std::move(departure)] {
        // The locked pointer keeps the map alive to the end of this step, even when its parent
        // lets go of it in the last line.
        const auto alive = weak.lock();
        if (!alive || alive->disposed()) {
            return;
        }
        auto& map = static_cast<AreaMap&>(*alive);
        map.removeChildren(true);
        map.detailMenu_.reset();
        map.dispatchEventWith(DEPART, false, departure);
        map.removeFromParent(true);
    };
    // With a fade the map is replaced when the fade calls back; without one it happens at once,
    // inside the menu's event.
    if (services_.fadeOut) {
        services_.fadeOut(std::move(atBlack));
    } else {
        atBlack();
    }
}

void AreaMap::onButtonTriggered(const std::string& partName)
{
    // During the opening a press is heard but has no effect.
    if (!opened_) {
        playPartSound(partName);
        return;
    }
    common::SspjBasedControl::onButtonTriggered(partName);
}

// Builds the layers from the bottom up: viewport, canvas, map image, then icons. The icons share
// the canvas with the image, so scrolling and zooming move them together.
void AreaMap::buildMap()
{
    viewport_ = std::make_shared<engine::ScrollContainer>();
    viewport_->setHasElasticEdges(false);
    viewport_->setScrollBarDisplayMode(engine::Scroller::ScrollBarDisplayMode::None);
    viewport_->setY(VIEWPORT_TOP);
    viewport_->setSize(width(), height() - VIEWPORT_TOP - VIEWPORT_BOTTOM_MARGIN);
    addChildAt(viewport_, 0);
    canvas_ = std::make_shared<engine::DisplayObjectContainer>();
    viewport_->addContent(canvas_);

    // Without a texture the image is left out, but the icons are still placed.
    if (const auto texture = assets_->getTexture(Quest::AREA_MAP_TEXTURE_ID)) {
        std::shared_ptr<engine::Image> mapImage;
        if (clipping_ && mapWidth_ > 0 && mapHeight_ > 0) {
            // sx and sy are texture pixels per map unit. For a map 2000 wide with a texture 1000
            // wide, sx is 0.5: a clipping at x 400, 600 wide, cuts pixels 200 to 500, and the
            // scale 1 / 0.5 = 2 brings the 300 pixels back to 600 units.
            const float sx = texture->width() / static_cast<float>(mapWidth_);
            const float sy = texture->height() / static_cast<float>(mapHeight_);
            const engine::Rectangle region{clipping_->x() * sx, clipping_->y() * sy, clipping_->width() * sx,
                                           clipping_->height() * sy};
            mapImage = std::make_shared<engine::Image>(engine::Texture::fromTexture(texture, region));
            mapImage->setScaleX(1 / sx);
            mapImage->setScaleY(1 / sy);
        } else if (!clipping_) {
            // No division by zero here: without a clipping the constructor has already refused a
            // map without a size.
            mapImage = std::make_shared<engine::Image>(texture);
            mapImage->setScaleX(static_cast<float>(mapWidth_) / texture->width());
            mapImage->setScaleY(static_cast<float>(mapHeight_) / texture->height());
        }
        if (mapImage) {
            canvas_->addChild(mapImage);
        }
    }
    listeners_.add(viewport_->addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) {
        const auto* touch =
            static_cast<engine::TouchEvent&>(event).touch(*viewport_, engine::TouchPhase::Began);
        if (touch != nullptr && selected_) {
            closeIconDetail();
        }
    }));
    addObjectsOnMap();
    // zoomOut compares the canvas scale with this constant to tell whether there is anything to
    // undo.
    canvas_->setScale(DEFAULT_MAP_SCALE);
}

// Adds a holder to the canvas and an entry to shown_ for each icon that has a texture. As icons
// without one are skipped, an index into shown_ need not match clippedIcons_.
void AreaMap::addObjectsOnMap()
{
    for (const auto& icon : clippedIcons_) {
        // The texture name uses the padded id, the button name below the plain one.
        const auto texture = assets_->getTexture(
            ICON_PREFIX + utils::StringUtil::zeroPad(static_cast<std::uint32_t>(icon.id()), 3));
        if (!texture) {
            continue;
        }
        // The holder sits on the icon's map point and the button is moved back by half its size,
        // so an 80 by 60 texture starts at (-40, -30) and is centred on the point.
        auto holder = std::make_shared<engine::DisplayObjectContainer>();
        holder->setX(static_cast<float>(icon.x()));
        holder->setY(static_cast<float>(icon.y()));
        holder->setScale(DEFAULT_MAP_SCALE);
        auto button = std::make_shared<engine::Button>();
        button->setName(ICON_PREFIX + std::to_string(icon.id()));
        button->setDefaultSkin(std::make_shared<engine::Image>(texture));
        button->setSize(texture->width(), texture->height());
        button->setX(-texture->width() / 2);
        button->setY(-texture->height() / 2);
        holder->addChild(button);
        // The index this icon gets from the push_back at the end of the pass. The handler keeps
        // the index because a reference into shown_ would break when the vector grows.
        const std::size_t index = shown_.size();
        listeners_.add(button->addEventListener(engine::Button::TRIGGERED, [this, index](engine::Event&) {
            Quest::playSE();
            zoomInOnIcon(index);
        }));
        bool marked = false;
        if (icon.isNew() && services_.newFlag) {
            if (const auto cell = services_.newFlag->getCell({}, "new"); cell && cell->texture()) {
                auto mark = std::make_shared<engine::Image>(cell->texture());
                mark->setX(NEW_MARK_X);
                mark->setY(NEW_MARK_Y);
                // The mark lies over the button and must not take its touches.
                mark->setTouchable(false);
                holder->addChild(mark);
                marked = true;
            }
        }
        canvas_->addChild(holder);
        shown_.push_back({icon, button, marked});
    }
}

// Null for an area that was left out, be it for missing info, the clipping or a missing texture.
std::shared_ptr<engine::Button> AreaMap::iconButton(int areaId) const
{
    for (const auto& icon : shown_) {
        if (icon.data.id() == areaId) {
            return icon.button;
        }
    }
    return nullptr;
}

// Tells whether a mark was really added: a new area counts as unmarked if the flag project or its
// texture was missing.
bool AreaMap::hasNewMark(int areaId) const
{
    for (const auto& icon : shown_) {
        if (icon.data.id() == areaId) {
            return icon.marked;
        }
    }
    return false;
}

std::optional<int> AreaMap::selectedArea() const
{
    return selected_ ? std::optional<int>(shown_[*selected_].data.id()) : std::nullopt;
}

void AreaMap::measureViewport()
{
    // A negative width means not measured yet. The first measurement is kept, so all scroll steps
    // and zoom targets use the same size.
    if (containerWidth_ < 0) {
        containerWidth_ = viewport_->width();
        containerHeight_ = viewport_->height();
    }
}

// Zooming in and zooming out drive the same canvas properties, so one tween has to go before the
// other starts.
void AreaMap::stopCanvasTween()
{
    if (zoom_) {
        schedule().remove(zoom_.get());
        zoom_.reset();
    }
}

// Moves the view by one full viewport in the arrow's direction and closes an open detail first. A
// name that is no arrow leaves both distances at 0.
void AreaMap::scrollByArrow(const std::string& partName)
{
    measureViewport();
    closeIconDetail();
    float dx = 0;
    float dy = 0;
    if (partName == "quest_up") {
        dy = -containerHeight_;
    } else if (partName == "quest_under") {
        dy = containerHeight_;
    } else if (partName == "quest_left") {
        dx = -containerWidth_;
    } else if (partName == "quest_right") {
        dx = containerWidth_;
    }
    // A second press replaces the running scroll and starts from wherever the view is by now.
    if (scroll_) {
        schedule().remove(scroll_.get());
    }
    const float fromX = viewport_->horizontalScrollPosition();
    const float fromY = viewport_->verticalScrollPosition();
    // Stops at the edge: from 300, a step of 400 with a maximum of 500 ends at 500, not 700.
    const float toX = std::clamp(fromX + dx, 0.0F, viewport_->maxHorizontalScrollPosition());
    const float toY = std::clamp(fromY + dy, 0.0F, viewport_->maxVerticalScrollPosition());
    // The tween runs one number from 0 to 1 and both axes follow it: from 300 to 500, a value of
    // 0.5 scrolls to 400. The number is shared so that the getter and the setter see the same
    // value.
    auto progress = std::make_shared<double>(0);
    scroll_ = schedule().tween(SCROLL_SECONDS, engine::Transitions::EASE_OUT);
    scroll_->animate([progress] { return *progress; },
                     [this, progress, fromX, fromY, toX, toY](double t) {
                         *progress = t;
                         viewport_->scrollTo(fromX + static_cast<float>(t) * (toX - fromX),
                                             fromY + static_cast<float>(t) * (toY - fromY));
                     },
                     1.0);
    scroll_->onComplete([this] { scroll_.reset(); });
}

// Ignores a second tap on the selected icon; a tap on another closes the current detail first.
void AreaMap::zoomInOnIcon(std::size_t index)
{
    measureViewport();
    if (selected_) {
        if (*selected_ == index) {
            return;
        }
        closeIconDetail();
    }
    if (index >= shown_.size()) {
        return;
    }
    const ShownIcon& icon = shown_[index];
    // Taken from the first icon zoomed and reused for the others, so they all come to rest at the
    // same height.
    if (iconHeightCache_ < 0) {
        iconHeightCache_ = icon.button->height();
    }
    stopCanvasTween();
    // The pivot is in unscaled canvas units, so the scroll offset is divided by the zoom scale. At
    // a scale of 2, with the icon at 500 and the view scrolled by 120, the pivot is 500 - 60 =
    // 440; the icon then lies 60 * 2 = 120 past the pivot, which the scrolling takes away again,
    // leaving it at the canvas's target x.
    const float pivotX =
        static_cast<float>(icon.data.x()) - viewport_->horizontalScrollPosition() / ZOOM_MAP_SCALE;
    const float pivotY =
        static_cast<float>(icon.data.y()) - viewport_->verticalScrollPosition() / ZOOM_MAP_SCALE;
    const std::shared_ptr<engine::DisplayObject> canvas = canvas_;
    zoom_ = schedule().tween(ZOOM_SECONDS, engine::Transitions::EASE_IN_OUT_BACK);
    // The target is the middle across and a little above the middle down: a viewport 680 high and
    // an icon 80 high give 680 / 1.7 - 80 = 320.
    zoom_->animate(canvas, &engine::DisplayObject::scaleX, &engine::DisplayObject::setScaleX, ZOOM_MAP_SCALE)
        .animate(canvas, &engine::DisplayObject::scaleY, &engine::DisplayObject::setScaleY, ZOOM_MAP_SCALE)
        .animate(canvas, &engine::DisplayObject::pivotX, &engine::DisplayObject::setPivotX, pivotX)
        .animate(canvas, &engine::DisplayObject::pivotY, &engine::DisplayObject::setPivotY, pivotY)
        .animate(canvas, &engine::DisplayObject::x, &engine::DisplayObject::setX, containerWidth_ / 2)
        .animate(canvas, &engine::DisplayObject::y, &engine::DisplayObject::setY,
                 containerHeight_ / 1.7F - iconHeightCache_);
    zoom_->onComplete([this] { zoom_.reset(); });
    // Set before the request goes out, because onQuestList and the retry dialog both check the
    // selection.
    selected_ = index;
    openIconDetail(index);
}

// Hides the arrows and the banner with the player's display and blocks touches on the map while a
// detail is open.
void AreaMap::setDetailOpen(bool open)
{
    if (player && player->display()) {
        player->display()->setVisible(!open);
    }
    viewport_->setTouchable(!open);
}

// Runs on the first tap and again on each retry; the zoom is left alone, so a retry only repeats
// the request.
void AreaMap::openIconDetail(std::size_t index)
{
    setDetailOpen(true);
    data::CmdGetQuestList request;
    request.areaId = static_cast<std::uint32_t>(shown_[index].data.id());
    if (services_.channel == nullptr) {
        return;
    }
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    const int sent = services_.channel->sendCommand(
        request, data::CmdGetQuestList::CMD,
        [weak](const std::shared_ptr<data::Message>& message) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                static_cast<AreaMap&>(*alive).onQuestList(message);
            }
        },
        false, false);
    // A negative result counts as not sent, and the player is asked whether to try again.
    if (sent < 0) {
        askToResend(index);
    }
}

void AreaMap::askToResend(std::size_t index)
{
    const auto project = assets_->getProject(common::Projects::POPUP().id);
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    common::showPopUp(engine::PopUpManager::current(), std::make_shared<common::CommandRetryDialog>(project),
                      [weak, index](int result) {
                          const auto alive = weak.lock();
                          if (!alive || alive->disposed()) {
                              return;
                          }
                          auto& map = static_cast<AreaMap&>(*alive);
                          // The selection may have changed while the dialog was open, so a yes
                          // only counts for the icon it was asked about. Any other outcome closes
                          // the detail.
                          if (result == common::PopUpDialogBase::RESULT_YES && map.selected_ == index) {
                              map.openIconDetail(index);
                          } else {
                              map.closeIconDetail();
                          }
                      });
}

// Drops a reply of another type and one that arrives after the selection has ended. A missing
// quest list counts as empty, so the menu still opens on the area, with no missions.
void AreaMap::onQuestList(const std::shared_ptr<data::Message>& reply)
{
    const auto list = std::dynamic_pointer_cast<data::CmdGetQuestListResp>(reply);
    if (!list || !selected_) {
        return;
    }
    if (detailMenu_) {
        std::vector<MissionData> missions;
        for (const auto& quest : list->questList.value_or(std::vector<std::shared_ptr<data::CmddQuest>>{})) {
            if (quest) {
                missions.push_back(MissionData::fromCmddQuest(*quest));
            }
        }
        detailMenu_->restart(shown_[*selected_].data.name(), std::move(missions));
        return;
    }
    // Without a wizard the detail closes at once.
    closeIconDetail();
    common::OuterFrameBase::requestMarquee(this, MARQUEE_POSITION);
}

// With a visible menu this only starts the closing: selected_ stays set until the menu's event
// reaches zoomOut. Without one the canvas returns at once.
void AreaMap::closeIconDetail()
{
    if (detailMenu_ && detailMenu_->visible()) {
        // Its "hid" zooms back out.
        detailMenu_->hide();
        return;
    }
    zoomOut();
}

void AreaMap::zoomOut()
{
    stopCanvasTween();
    // A canvas already at the default scale needs no tween, but the selection and the touch block
    // below are still cleared.
    if (canvas_ && canvas_->scaleX() != DEFAULT_MAP_SCALE) {
        const std::shared_ptr<engine::DisplayObject> canvas = canvas_;
        zoom_ = schedule().tween(RETURN_SECONDS);
        zoom_
            ->animate(canvas, &engine::DisplayObject::scaleX, &engine::DisplayObject::setScaleX,
                      DEFAULT_MAP_SCALE)
            .animate(canvas, &engine::DisplayObject::scaleY, &engine::DisplayObject::setScaleY,
                     DEFAULT_MAP_SCALE)
            .animate(canvas, &engine::DisplayObject::pivotX, &engine::DisplayObject::setPivotX, 0.0)
            .animate(canvas, &engine::DisplayObject::pivotY, &engine::DisplayObject::setPivotY, 0.0)
            .animate(canvas, &engine::DisplayObject::x, &engine::DisplayObject::setX, 0.0)
            .animate(canvas, &engine::DisplayObject::y, &engine::DisplayObject::setY, 0.0);
        zoom_->onComplete([this] { zoom_.reset(); });
    }
    // Cleared without waiting for the tween, so an icon can be chosen while the canvas is still
    // returning.
    selected_.reset();
    // setDetailOpen uses the viewport unchecked, so it must not run before buildMap.
    if (viewport_) {
        setDetailOpen(false);
    }
}

// Follows the path of a tap on the area's icon, without the sound. An area with no shown icon is
// ignored.
void AreaMap::fakeButtonTap(int areaId)
{
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i].data.id() == areaId) {
            zoomInOnIcon(i);
            return;
        }
    }
}

void AreaMap::draw()
{
    common::SspjBasedControl::draw();
    jumpAtFirstDraw();
}

void AreaMap::jumpAtFirstDraw()
{
    if (!screenJumpParam) {
        return;
    }
    // The text is copied before the parameter is released, and the release comes before the jump,
    // so later draws do not repeat it even if the link is refused.
    const std::string urn = screenJumpParam->urn();
    screenJumpParam.reset();
    try {
        if (const auto id = areaIdOf(urn)) {
            fakeButtonTap(*id);
        }
    } catch (const engine::Error&) {
        // A jump to an area without a number matches no icon.
    }
}

// Loads the banner picture only if both the image name and the link are present, as a picture
// without a link would lead nowhere.
void AreaMap::initBanner()
{
    if (!bannerInfo_ || !bannerInfo_->imgFileName || bannerInfo_->imgFileName->empty() ||
        !bannerInfo_->link || bannerInfo_->link->empty()) {
        return;
    }
    const std::string name = *bannerInfo_->imgFileName;
    assets_->enqueueWithName(std::string("common/image/ad/" + name + ".jpg"));
    // Runs once loading is done: the texture is looked up by the file's base name, not its path,
    // and the button keeps its old picture if either is missing.
    const auto loaded = guarded([name](common::SspjBasedControl& self) {
        auto& map = static_cast<AreaMap&>(self);
        const auto texture =
            map.assets_->getTexture(utils::StringUtil::trimSuffix(utils::StringUtil::basename(name)));
        auto* button = map.player ? bannerButton(*map.player->display()) : nullptr;
        if (texture && button != nullptr) {
            button->changeTextures(texture);
        }
    });
    assets_->loadQueue([loaded](double progress) {
        if (progress >= 1) {
            loaded();
        }
    });
}

// Reports the tap first, then follows the link: a link to an area is handled on this map like a
// tap on its icon, any other goes to the navigation service.
void AreaMap::onBannerTriggered()
{
    if (!bannerInfo_ || !bannerInfo_->link || bannerInfo_->link->empty()) {
        return;
    }
    const std::string link = *bannerInfo_->link;
    if (services_.channel != nullptr) {
        services_.channel->sendCommand(data::CmdTapBanner(), data::CmdTapBanner::CMD, {}, false, true);
    }
    if (const auto id = areaIdOf(link)) {
        fakeButtonTap(*id);
        return;
    }
    if (services_.navigateToUrn) {
        services_.navigateToUrn(link, BANNER_AFFILIATION);
    }
}

// Later calls do nothing. The listeners go first because their handlers hold the map as a bare
// pointer; the tweens and icons are released before the base class cleans up.
void AreaMap::dispose()
{
    if (disposed()) {
        return;
    }
    listeners_.clear();
    zoom_.reset();
    scroll_.reset();
    shown_.clear();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
