/*
 * Runs the last two pages before a quest starts: one where support items are toggled and priced,
 * and one that sums up party, items and stamina and sends the start request. restart opens the
 * item page, onOk leads on to the final page once the animation has played and the party is ready,
 * and onGo sends the request, whose success ends in depart. Price fields and final controls are
 * kept in two lists that are emptied when their page is left. Replies and pop-up results arrive
 * late, so they reach the view through weak references.
 */
#include "vesk/quest/display/QuestDetailFinalView.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/HealingItemDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/quest/display/IAssistHost.hpp"
#include "vesk/quest/display/detail/PartLookup.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/ImageButton.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::quest {
namespace {

constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t ITEM_MARQUEE = 28;
constexpr std::uint32_t FINAL_MARQUEE = 29;
// Statuses of the start reply as onStartReply reads them: 1 leads to the recovery offer, 2 to the
// EXPIRED text.
constexpr std::uint32_t STATUS_STAMINA_SHORT = 1;
constexpr std::uint32_t STATUS_EXPIRED = 2;

// Where the fields and icons stand, in design units of the whole screen.
struct Box {
    float x;
    float y;
    float width;
    float height;
};
constexpr Box DESCRIPTION_BOX{50, 180, 540, 40};
// A price text in its part's own space, the part's picture being centred on it.
constexpr Box PRICE_BOX{-56, -16, 112, 32};
constexpr Box TOTAL_BOX{-116, -20, 232, 40};
// The final page from top to bottom: portrait rows at 210 and 360 with the marks 96 below a
// portrait's top, item rows from 520, and the HP, stamina and price line from 720.
constexpr float ICON_LEFT = 110;
constexpr float ICON_TOP = 210;
constexpr float ICON_STEP_X = 150;
constexpr float ICON_STEP_Y = 150;
constexpr float MARK_DROP = 96;
constexpr float ITEM_LEFT = 70;
constexpr float ITEM_TOP = 520;
constexpr float ITEM_STEP = 84;
constexpr float ITEM_SCALE = 0.6F;
constexpr std::size_t ITEMS_PER_ROW = 6;
constexpr Box HP_LABEL_BOX{70, 720, 80, 32};
constexpr Box HP_BOX{150, 720, 160, 32};
constexpr Box STAMINA_BOX{380, 720, 180, 32};
constexpr Box PRICE_TOTAL_BOX{380, 770, 180, 32};

// The box is in the space of whichever parent takes the field: the price boxes are relative to
// their part, the others to the view.
std::shared_ptr<engine::TextField> field(const Box& box, float size, std::uint32_t color,
                                         engine::HAlign align, std::string text = {})
{
    auto made = detail::makeText(box.width, box.height, {size, color, align, true}, std::move(text));
    made->setPosition(box.x, box.y);
    return made;
}

// The cell's picture, or null when the project lacks the map or the cell.
std::shared_ptr<engine::Image> cellImage(const sspjplayer::Project* project, const std::string& map,
                                         const std::string& cell)
{
    if (project == nullptr) {
        return nullptr;
    }
    // The first map that has the cell with a texture wins. Null lets the callers skip a picture
    // instead of failing.
    for (const auto& found : project->findCellMaps({map})) {
        if (const auto picked = found ? found->getCell(cell, false) : nullptr; picked && picked->texture()) {
            return std::make_shared<engine::Image>(picked->texture());
        }
    }
    return nullptr;
}

} // namespace

QuestDetailFinalView::QuestDetailFinalView(const IAssistHost& host, Services services)
    : common::SspjBasedControl(host.mainProject()), host_(host), services_(std::move(services))
{
    // Ties a button part to a member function; decide picks se_001 for going on and se_002 for
    // going back.
    const auto button = [this](const char* name, bool decide, void (QuestDetailFinalView::*action)()) {
        auto& part = (*partsConfig)[name];
        part.objectType = "button";
        part.se = std::string(decide ? "se_001" : "se_002");
        part.event =
            common::ControlPart::PartCallback([this, action](const std::string&) { (this->*action)(); });
    };
    button(OK_BUTTON, true, &QuestDetailFinalView::onOk);
    button(ITEM_BACK_BUTTON, false, &QuestDetailFinalView::onItemBack);
    button(GO_BUTTON, true, &QuestDetailFinalView::onGo);
    button(FINAL_BACK_BUTTON, false, &QuestDetailFinalView::onFinalBack);
    // The toggles share one handler, which gets the part's name and finds the row by it.
    for (const auto& row : ROWS) {
        auto& toggle = (*partsConfig)[row.toggle];
        toggle.objectType = "button";
        toggle.toggle = true;
        toggle.event = common::ControlPart::PartCallback([this](const std::string& name) { onToggle(name); });
    }
    // The anime's own marks stay hidden because buildFinalPage places images of the cells with
    // these names beside the portraits.
    for (const char* mark : {"quest_leader_mark", "quest_assist_mark"}) {
        (*partsConfig)[mark].visible = false;
    }
    setVisible(false);
}

QuestDetailFinalView::~QuestDetailFinalView() = default;

void QuestDetailFinalView::initialize()
{
    common::SspjBasedControl::initialize();
    // onOk, onItemBack, onToggle and buildItemPage use this field without a null test, so
    // initialize must have run before them. The text here is a placeholder that buildItemPage
    // replaces before showing the field.
    description_ = field(DESCRIPTION_BOX, 24, BLACK, engine::HAlign::Center, "説明文");
    description_->setVisible(false);
    addChild(description_);
}

void QuestDetailFinalView::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    // With autoplay off the anime waits here until playItemOpening plays its first stretch.
    player->start({}, ANIME);
    player->layoutAtCenter();
}

std::optional<std::uint32_t> QuestDetailFinalView::itemIdOf(const std::string& toggle)
{
    for (std::size_t i = 0; i < ROWS.size(); ++i) {
        if (toggle == ROWS[i].toggle) {
            // Row order is id order: the third row stands for HELP_ITEM_ID_START + 2.
            // buildItemPage, selectedItems and buildFinalPage count the same way, so reordering
            // ROWS changes which item is priced and sent.
            return HELP_ITEM_ID_START + static_cast<std::uint32_t>(i);
        }
    }
    return std::nullopt;
}

std::shared_ptr<model::UserStatus> QuestDetailFinalView::status() const
{
    // A status service, when set, takes the place of the global status. The result may be null:
    // the colour and price checks then count a balance of 0, and onGo sends nothing.
    return services_.status ? services_.status() : Vesk::currentStatus;
}

std::shared_ptr<engine::DisplayObjectContainer> QuestDetailFinalView::part(const std::string& name) const
{
    const auto display =
        player ? std::dynamic_pointer_cast<engine::DisplayObjectContainer>(player->display()) : nullptr;
    // Null without a player, a container display or a part of that name; callers then leave out
    // what they wanted to place there.
    return display ? detail::findPart(*display, name) : nullptr;
}

std::function<void(const std::shared_ptr<data::Message>&)> QuestDetailFinalView::onReply(
    std::function<void(QuestDetailFinalView&, const std::shared_ptr<data::Message>&)> handler)
{
    // A waiting reply does not keep the view alive, and a view that is disposed but still
    // referenced elsewhere is left alone as well.
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    return [weak, handler = std::move(handler)](const std::shared_ptr<data::Message>& reply) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            handler(static_cast<QuestDetailFinalView&>(*alive), reply);
        }
    };
}

common::SspjBasedControl::ProjectPtr QuestDetailFinalView::popUpProject() const
{
    const auto assets = host_.assets();
    return assets ? assets->getProject(common::Projects::POPUP().id) : nullptr;
}

void QuestDetailFinalView::showPopUp(const std::shared_ptr<common::SspjBasedControl>& popUp,
                                     std::function<void(int result)> closed)
{
    auto* manager = engine::PopUpManager::current();
    if (manager == nullptr) {
        return;
    }
    // The listener is in place before the pop-up is shown, so no closing is missed. It captures a
    // raw pointer because a shared one inside the pop-up's own listener would make the pop-up hold
    // itself.
    popUpListeners_.add(
        popUp->addEventListener(common::SspjBasedControl::CLOSED,
                                [manager, raw = popUp.get(), closed = std::move(closed)](engine::Event&) {
                                    // Read before the removal, after which the pop-up may be gone.
                                    // The cast requires callers to pass kinds of PopUpDialogBase.
                                    const int result = static_cast<common::PopUpDialogBase&>(*raw).result;
                                    if (manager->isPopUp(*raw)) {
                                        manager->removePopUp(*raw, true);
                                    }
                                    if (closed) {
                                        closed(result);
                                    }
                                }));
    manager->addPopUp(popUp);
}

void QuestDetailFinalView::restart(std::shared_ptr<model::AssistInfo> assist, MissionData mission)
{
    selectedAssist = std::move(assist);
    mission_ = std::move(mission);
    setVisible(true);
    // Once a reply has come, later restarts reuse the records in items_ and go straight to the
    // opening.
    if (itemsKnown_) {
        playItemOpening();
    } else {
        fetchItems();
    }
    common::OuterFrameBase::requestMarquee(this, ITEM_MARQUEE);
}

void QuestDetailFinalView::fetchItems()
{
    if (!services_.channel) {
        return;
    }
    const int sent = services_.channel->sendCommand(
        data::CmdGetSupportItemList{}, data::CmdGetSupportItemList::CMD,
        onReply([](QuestDetailFinalView& view, const std::shared_ptr<data::Message>& reply) {
            if (const auto list = std::dynamic_pointer_cast<data::CmdGetSupportItemListResp>(reply);
                list && list->itemList) {
                for (const auto& item : *list->itemList) {
                    if (item) {
                        // A later record with the same id replaces the earlier one, and null
                        // entries are left out.
                        view.items_[item->itemId] = item;
                    }
                }
            }
            view.itemsKnown_ = true;
            view.playItemOpening();
        }));
    // A negative result is treated as not sent and leads to the retry offer, whose yes runs this
    // method again.
    if (sent >= 0) {
        return;
    }
    // No page stands without prices: a no goes back as the page's back button does.
    offerRetry([](QuestDetailFinalView& view) { view.fetchItems(); },
               [](QuestDetailFinalView& view) { view.onItemBack(); });
}

void QuestDetailFinalView::playItemOpening()
{
    if (!player) {
        return;
    }
    // The page's fields are added when the opening has played, just after VIEW_READY has announced
    // the page.
    player->playLabel2Label("q_item_start", "q_item_normal", guarded([](common::SspjBasedControl& self) {
                                auto& view = static_cast<QuestDetailFinalView&>(self);
                                view.dispatchEventWith(VIEW_READY, false, ITEM_PAGE);
                                view.buildItemPage();
                            }),
                            0, 1);
}

void QuestDetailFinalView::buildItemPage()
{
    // A page that is opened again would otherwise carry two sets of fields, and the old total
    // would stay beside the new one.
    removePriceFields();
    for (std::size_t i = 0; i < ROWS.size(); ++i) {
        const auto id = HELP_ITEM_ID_START + static_cast<std::uint32_t>(i);
        const auto record = items_.find(id);
        if (record == items_.end() || !record->second) {
            // A row without a record stops the page here, since its price could be neither shown
            // nor summed.
            throw engine::Error("help item info not found: " + std::to_string(id));
        }
        if (const auto host = part(ROWS[i].price)) {
            auto price =
                field(PRICE_BOX, 24, WHITE, engine::HAlign::Right, std::to_string(record->second->price));
            host->addChild(price);
            prices_.push_back(price);
        }
    }
    auto total = field(TOTAL_BOX, 24, WHITE, engine::HAlign::Right, "0");
    if (const auto host = part(TOTAL_PART)) {
        host->addChild(total);
    }
    // The total must be pushed last, because recomputeTotal takes prices_.back() for it. It is
    // kept even if the anime lacks its part, so the sum is still worked out.
    prices_.push_back(total);
    description_->setText(DESCRIPTION);
    description_->setVisible(true);
    recomputeTotal();
}

void QuestDetailFinalView::removePriceFields()
{
    for (const auto& price : prices_) {
        price->removeFromParent(true);
    }
    prices_.clear();
}

std::vector<std::int32_t> QuestDetailFinalView::selectedItems() const
{
    std::vector<std::int32_t> selected;
    for (std::size_t i = 0; i < ROWS.size(); ++i) {
        bool on = false;
        // A selection service, when set, decides alone; otherwise the state is read from the row's
        // button in the anime.
        if (services_.isSelected) {
            on = services_.isSelected(ROWS[i].toggle);
        } else if (const auto host =
                       std::dynamic_pointer_cast<sspjplayer::PartAnimePlayer>(part(ROWS[i].toggle))) {
            const auto* button = dynamic_cast<sspjplayer::ImageButton*>(host->object().get());
            // A missing button, or one that is not in toggle mode, counts as not selected.
            on = button != nullptr && button->isToggleMode() && button->isSelected();
        }
        if (on) {
            selected.push_back(static_cast<std::int32_t>(HELP_ITEM_ID_START + i));
        }
    }
    return selected;
}

void QuestDetailFinalView::recomputeTotal()
{
    // back() on an empty list would be undefined. Returning here also keeps total_ at its last
    // value after the item page has closed, which the final page then shows.
    if (prices_.empty()) {
        return;
    }
    std::int64_t sum = 0;
    for (const auto id : selectedItems()) {
        if (const auto record = items_.find(static_cast<std::uint32_t>(id)); record != items_.end()) {
            sum += record->second->price;
        }
    }
    total_ = sum;
    const auto balances = status();
    // Without a status the balance counts as 0, so a priced item turns the total red while a total
    // of 0 stays white.
    const std::int64_t golds = balances ? balances->golds : 0;
    auto& totalField = *prices_.back();
    totalField.setText(std::to_string(total_));
    auto format = totalField.format();
    // Red means more than the player has: with 100 golds a total of 100 stays white and 120 turns
    // red. onOk draws the same line.
    format.color = total_ > golds ? RED : WHITE;
    totalField.setFormat(format);
}

void QuestDetailFinalView::onToggle(const std::string& toggle)
{
    const auto id = itemIdOf(toggle);
    // An unknown toggle name and an item without a record both end at the test below, leaving
    // caption and total as they were.
    const auto record = id ? items_.find(*id) : items_.end();
    if (record == items_.end() || !record->second) {
        return;
    }
    description_->setText(record->second->caption.value_or(""));
    recomputeTotal();
}

void QuestDetailFinalView::onOk()
{
    const auto balances = status();
    // Spending the whole balance is allowed; a higher total keeps the player on the item page with
    // a message.
    if (total_ > (balances ? balances->golds : 0)) {
        showPopUp(std::make_shared<common::OkDialog>(popUpProject(), SHORT_OF_GOLD), {});
        return;
    }
    // VIEW_READY carries 0 while no page is ready for use; FINAL_PAGE follows when the animation
    // has played.
    dispatchEventWith(VIEW_READY, false, 0);
    description_->setVisible(false);
    // Emptying the price list also marks the item page as closed, which whenPartyReady tests
    // before it builds the final page.
    removePriceFields();
    // Kept in a member because the final page is built later, after the animation and the wait for
    // the party.
    snapshot_ = selectedItems();
    if (player) {
        player->playLabel2Label("q_item_end", "q_final_end", guarded([](common::SspjBasedControl& self) {
                                    auto& view = static_cast<QuestDetailFinalView&>(self);
                                    view.dispatchEventWith(VIEW_READY, false, FINAL_PAGE);
                                    view.whenPartyReady();
                                }),
                                0, -1);
    }
    common::OuterFrameBase::requestMarquee(this, FINAL_MARQUEE);
}

void QuestDetailFinalView::whenPartyReady()
{
    auto build = guarded([](common::SspjBasedControl& self) {
        auto& view = static_cast<QuestDetailFinalView&>(self);
        // A page closed or reopened while the party was awaited is no longer the final check.
        if (view.visible() && view.prices_.empty()) {
            view.buildFinalPage(view.snapshot_);
        }
    });
    // The service decides when the party is ready and may call back later. Without it the page is
    // built at once.
    if (services_.whenPartyReady) {
        services_.whenPartyReady(std::move(build));
    } else {
        build();
    }
}

void QuestDetailFinalView::onItemBack()
{
    description_->setVisible(false);
    removePriceFields();
    dispatchEventWith(VIEW_CANCEL, false, ITEM_PAGE);
}

void QuestDetailFinalView::addFinal(const std::shared_ptr<engine::DisplayObject>& object)
{
    addChild(object);
    // The list lets removeFinalControls take the page away again and finalField find a field by
    // its name.
    finalControls_.push_back(object);
}

std::shared_ptr<engine::TextField> QuestDetailFinalView::finalField(const std::string& name) const
{
    for (const auto& object : finalControls_) {
        if (object->name() == name) {
            return std::dynamic_pointer_cast<engine::TextField>(object);
        }
    }
    return nullptr;
}

void QuestDetailFinalView::buildFinalPage(const std::vector<std::int32_t>& items)
{
    // Building twice, as when the player goes back and comes again, must not leave old controls
    // under the new ones.
    removeFinalControls();
    const auto party = services_.party ? services_.party() : Vesk::charFormation();
    // Five members are required because the assist is recognized below by its index 5, right after
    // members 0 to 4.
    if (!party || party->size() != 5) {
        throw engine::Error("party size error");
    }
    std::int64_t hp = 0;
    std::vector<std::int32_t> charIds;
    for (const auto& member : *party) {
        hp += member ? member->hp : 0;
        // An empty slot adds no HP but still takes a place with id 0, so the members after it keep
        // their positions.
        charIds.push_back(member ? static_cast<std::int32_t>(member->charId) : 0);
    }
    if (selectedAssist) {
        // The assist counts towards the HP shown and comes last in the grid; without one the sixth
        // place stays empty.
        hp += selectedAssist->hp;
        charIds.push_back(selectedAssist->charId);
    }
    const auto project = host_.mainProject();
    for (std::size_t i = 0; i < charIds.size(); ++i) {
        // Three portraits to a row: index 4 stands at x 110 + 150 = 260 and y 210 + 150 = 360.
        const float x = ICON_LEFT + ICON_STEP_X * static_cast<float>(i % 3);
        const float y = ICON_TOP + ICON_STEP_Y * static_cast<float>(i / 3);
        if (const auto texture = host_.charIconManager().getIcon(charIds[i])) {
            auto icon = std::make_shared<engine::Image>(texture);
            icon->setPosition(x, y);
            addFinal(icon);
        }
        // Index 0 gets the leader mark, index 5 the assist mark, and the others none.
        const char* mark = i == 0 ? "quest_leader_mark" : (i == 5 ? "quest_assist_mark" : nullptr);
        if (const auto image = mark != nullptr ? cellImage(project.get(), "quest1", mark) : nullptr) {
            image->setPosition(x, y + MARK_DROP);
            addFinal(image);
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An id below the start wraps round to a huge unsigned index, so the single range test
        // below skips ids on both sides of the rows.
        const auto index = static_cast<std::size_t>(items[i]) - HELP_ITEM_ID_START;
        if (index >= ROWS.size()) {
            continue;
        }
        if (const auto image = cellImage(project.get(), "quest2", ROWS[index].icon)) {
            image->setScale(ITEM_SCALE);
            // Six icons fit a row: the one at position 7 goes to x 70 + 84 = 154 and y 520 + 84 =
            // 604. A skipped item leaves its place empty.
            image->setPosition(ITEM_LEFT + ITEM_STEP * static_cast<float>(i % ITEMS_PER_ROW),
                               ITEM_TOP + ITEM_STEP * static_cast<float>(i / ITEMS_PER_ROW));
            addFinal(image);
        }
    }
    addFinal(field(HP_LABEL_BOX, 20, WHITE, engine::HAlign::Left, "HP"));
    addFinal(field(HP_BOX, 20, WHITE, engine::HAlign::Right, std::to_string(hp)));
    auto stamina = field(STAMINA_BOX, 20, WHITE, engine::HAlign::Right);
    // The name is how refreshStaminaField finds this field again, and that call at the end gives
    // it its text.
    stamina->setName(STAMINA_FIELD);
    addFinal(stamina);
    addFinal(field(PRICE_TOTAL_BOX, 20, WHITE, engine::HAlign::Right, std::to_string(total_)));
    refreshStaminaField();
}

void QuestDetailFinalView::removeFinalControls()
{
    for (const auto& object : finalControls_) {
        object->removeFromParent(true);
    }
    finalControls_.clear();
}

void QuestDetailFinalView::refreshStaminaField()
{
    const auto stamina = finalField(STAMINA_FIELD);
    // The field exists while the final page stands, so a late recovery result changes nothing on
    // other pages.
    if (!stamina || !mission_) {
        return;
    }
    const auto balances = status();
    stamina->setText(std::to_string(mission_->stamina));
    auto format = stamina->format();
    // Having exactly the cost is enough: at a cost of 10, a stamina of 10 is white and 9 is red.
    // onGo compares in the same way.
    format.color = (balances ? balances->stamina : 0) < mission_->stamina ? RED : WHITE;
    stamina->setFormat(format);
}

void QuestDetailFinalView::onGo()
{
    // The colour is brought up to date first, so that it agrees with the stamina check below.
    refreshStaminaField();
    const auto balances = status();
    // Without mission, status or channel the press has no effect.
    if (!mission_ || !balances || !services_.channel) {
        return;
    }
    if (balances->stamina < mission_->stamina) {
        offerRecovery();
        return;
    }
    data::CmdStartQuest request;
    request.questId = mission_->id;
    // A friend id of 0 stands for going without an assist.
    request.supportFriendId = selectedAssist ? selectedAssist->playerId : 0;
    request.supportItemIdList = selectedItems();
    // The balances as the client knows them go along with the request; a status mismatch error
    // among the replies is handled in onStartReply.
    request.goldAtRequest = static_cast<data::Uint>(balances->golds);
    request.staminaAtRequest = static_cast<data::Uint>(balances->stamina);
    const int sent = services_.channel->sendCommand(
        request, data::CmdStartQuest::CMD,
        onReply([](QuestDetailFinalView& view, const std::shared_ptr<data::Message>& reply) {
            view.onStartReply(reply);
        }),
        true);
    if (sent >= 0) {
        return;
    }
    // Yes goes through onGo again, so stamina is checked and the request is built afresh; no just
    // shows the network message.
    offerRetry([](QuestDetailFinalView& view) { view.onGo(); },
               [](QuestDetailFinalView& view) { view.showMessage(NETWORK_FAILED); });
}

void QuestDetailFinalView::onStartReply(const std::shared_ptr<data::Message>& reply)
{
    if (const auto resp = std::dynamic_pointer_cast<data::CmdStartQuestResp>(reply)) {
        // Departing needs both status 0 and battle data. A status of 0 without the data falls
        // through to the FAILED text.
        if (resp->status == 0 && resp->battleData) {
            depart(reply);
        } else if (resp->status == STATUS_STAMINA_SHORT) {
            offerRecovery();
        } else {
            showMessage(resp->status == STATUS_EXPIRED ? EXPIRED : FAILED);
        }
        return;
    }
    // The user status is asked for again and the page stays as it is; the start request is not
    // repeated from here.
    if (std::dynamic_pointer_cast<data::CmdErrorStatusMismatch>(reply)) {
        (void)services_.channel->sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, {}, false,
                                             true);
        return;
    }
    // Other replies, including null, are passed on to the channel's network error event.
    services_.channel->fireNetworkErrorEvent(reply);
}

void QuestDetailFinalView::offerRecovery()
{
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    showPopUp(std::make_shared<common::YesNoDialog>(popUpProject(), SHORT_OF_STAMINA), [weak](int result) {
        const auto alive = weak.lock();
        // The view may have gone while the question stood open, and an answer other than yes
        // changes nothing.
        if (!alive || alive->disposed() || result != common::PopUpDialogBase::RESULT_YES) {
            return;
        }
        auto& view = static_cast<QuestDetailFinalView&>(*alive);
        // Recovery ends later still, so the view is checked a second time. Refreshing updates the
        // stamina colour but does not start the quest; the player has to press go again.
        const auto refresh = [weak] {
            const auto still = weak.lock();
            if (still && !still->disposed()) {
                static_cast<QuestDetailFinalView&>(*still).refreshStaminaField();
            }
        };
        // The service replaces the healing dialog when it is set; the dialog needs both a pop-up
        // manager and a channel.
        if (view.services_.recoverStamina) {
            view.services_.recoverStamina(refresh);
        } else if (auto* popUps = engine::PopUpManager::current();
                   popUps != nullptr && view.services_.channel) {
            common::HealingItemDialog::start(
                view.host_.assets(), {*view.services_.channel, Vesk::itemService(), *popUps}, refresh);
        }
    });
}

void QuestDetailFinalView::depart(const std::shared_ptr<data::Message>& reply)
{
    // The controls are children of the view and not of the anime, so the closing animation would
    // not take them away.
    removeFinalControls();
    if (player) {
        player->playLabel2Label("q_final_end", "_end", {}, 0, 1);
    }
    // Sent as soon as the closing animation has been started, not at its end. The reply travels
    // along as the event's data.
    dispatchEventWith(VIEW_DONE, false, reply);
}

void QuestDetailFinalView::onFinalBack()
{
    // The page is reported as not ready before its controls go; the cancel with the page's number
    // follows last.
    dispatchEventWith(VIEW_READY, false, 0);
    removeFinalControls();
    if (player) {
        player->playLabel2Label("q_final_end", "_end", {}, 0, 1);
    }
    dispatchEventWith(VIEW_CANCEL, false, FINAL_PAGE);
}

void QuestDetailFinalView::offerRetry(std::function<void(QuestDetailFinalView&)> yes,
                                      std::function<void(QuestDetailFinalView&)> no)
{
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    // Both actions receive the view as an argument instead of capturing it, so the one check here
    // covers them. An answer other than yes runs the no action.
    showPopUp(std::make_shared<common::CommandRetryDialog>(popUpProject()),
              [weak, yes = std::move(yes), no = std::move(no)](int result) {
                  const auto alive = weak.lock();
                  if (!alive || alive->disposed()) {
                      return;
                  }
                  auto& view = static_cast<QuestDetailFinalView&>(*alive);
                  (result == common::PopUpDialogBase::RESULT_YES ? yes : no)(view);
              });
}

void QuestDetailFinalView::showMessage(const std::string& text)
{
    showPopUp(std::make_shared<common::OkDialog>(popUpProject(), text), {});
}

void QuestDetailFinalView::hide()
{
    removePriceFields();
    removeFinalControls();
    // The description is missing before initialize and after dispose, so hiding at those times
    // must not touch it.
    if (description_) {
        description_->setVisible(false);
    }
    if (player) {
        player->pause();
    }
    setVisible(false);
}

void QuestDetailFinalView::dispose()
{
    popUpListeners_.clear();
    // Both page lists are emptied while the view is still whole, before the base class is
    // disposed.
    removePriceFields();
    removeFinalControls();
    description_.reset();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
