/*
 * Runs the assist page from request to choice. restart and the update button both go through
 * reload, which empties the list and sends the request; the reply reaches fill, while a failed
 * send goes to offerRetry, whose dialog can call reload again. A choice leaves as VIEW_DONE either
 * from a change in the list or from a detail view that closes with its selected flag set. Reply
 * and pop-up callbacks hold the page weakly and check that it is not disposed.
 */
#include "vesk/quest/display/AssistSelector.hpp"

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AssistDetailView.hpp"
#include "vesk/quest/display/AssistList.hpp"
#include "vesk/quest/display/IAssistHost.hpp"

#include "engine/ui/PopUpManager.hpp"

namespace vesk::quest {
namespace {

// Shows a pop-up modally and hands it to `closed` once it reports "closed"; it is then taken off
// the pop-up layer and disposed.
void showPopUp(engine::ListenerGroup& listeners, const std::shared_ptr<common::SspjBasedControl>& popUp,
               std::function<void(common::SspjBasedControl&)> closed)
{
    auto* manager = engine::PopUpManager::current();
    // Without a manager nothing is shown and `closed` is not called, so no necessary work may
    // depend on it.
    if (manager == nullptr) {
        return;
    }
    // The listener belongs to the pop-up itself, so it captures a raw pointer; a shared one would
    // make the pop-up keep itself alive.
    listeners.add(
        popUp->addEventListener(common::SspjBasedControl::CLOSED,
                                [manager, raw = popUp.get(), closed = std::move(closed)](engine::Event&) {
                                    // Runs before the removal, while the pop-up's result can still
                                    // be read.
                                    closed(*raw);
                                    if (manager->isPopUp(*raw)) {
                                        manager->removePopUp(*raw, true);
                                    }
                                }));
    manager->addPopUp(popUp);
}

} // namespace

AssistSelector::AssistSelector(const IAssistHost& host, Services services)
    : common::SspjBasedControl(host.mainProject()), host_(host), services_(std::move(services))
{
    // The update button runs the same reload as restart, but without the opening.
    auto& update = (*partsConfig)[UPDATE_BUTTON];
    update.objectType = "button";
    update.se = std::string("se_001");
    update.event = common::ControlPart::PartCallback([this](const std::string&) { reload(); });
    setVisible(false);
}

AssistSelector::~AssistSelector() = default;

const common::CharIconManager& AssistSelector::charIconManager() const
{
    return host_.charIconManager();
}

void AssistSelector::initialize()
{
    common::SspjBasedControl::initialize();
    list_ = std::make_shared<AssistList>();
    listChange_ = list_->addEventListener(engine::List::CHANGE, [this](engine::Event&) { onListChange(); });
    addChild(list_);
}

void AssistSelector::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME);
    player->layoutAtCenter();
}

void AssistSelector::restart()
{
    setVisible(true);
    // Without a player the page is still shown and the list requested, but VIEW_READY is not sent.
    if (player) {
        player->playLabel2Label(
            "_start", NORMAL_LABEL,
            guarded([](common::SspjBasedControl& self) { self.dispatchEventWith(VIEW_READY); }), 0, 1);
    }
    reload();
}

void AssistSelector::hide()
{
    if (player) {
        player->pause();
    }
    setVisible(false);
}

void AssistSelector::reload()
{
    // Emptied before the channel is checked, so old rows cannot be chosen while a request is out.
    // Without a channel the list stays empty and no retry is offered.
    if (list_) {
        list_->setDataProvider({});
    }
    if (!services_.channel) {
        return;
    }
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    const int sent = services_.channel->sendCommand(data::CmdGetAssistList(), data::CmdGetAssistList::CMD,
                                                    [weak](const std::shared_ptr<data::Message>& reply) {
                                                        const auto alive = weak.lock();
                                                        if (alive && !alive->disposed()) {
                                                            static_cast<AssistSelector&>(*alive).fill(reply);
                                                        }
                                                    });
    // A negative number means that the command was not sent, so no reply will come to fill the
    // list.
    if (sent < 0) {
        offerRetry();
    }
}

// Replaces the whole list with what the reply holds. A null reply or one of another type gives an
// empty list; a missing sublist or a null record is skipped, so two friends, a null and three
// others make five rows.
void AssistSelector::fill(const std::shared_ptr<data::Message>& reply)
{
    const auto resp = std::dynamic_pointer_cast<data::CmdGetAssistListResp>(reply);
    std::vector<std::any> items;
    if (resp) {
        for (const auto* list : {&resp->assistFriendList, &resp->assistRandomList}) {
            if (!*list) {
                continue;
            }
            for (const auto& record : **list) {
                if (record) {
                    // The item's type must stay the one that onListChange asks any_cast for, as
                    // that cast matches exactly: with another type it yields null and a choice
                    // would be ignored.
                    items.emplace_back(model::AssistInfo::fromCmddAssist(*record));
                }
            }
        }
    }
    if (list_) {
        list_->setDataProvider(std::move(items));
    }
}

void AssistSelector::offerRetry()
{
    const auto assets = host_.assets();
    auto dialog = std::make_shared<common::CommandRetryDialog>(
        assets ? assets->getProject(common::Projects::POPUP().id) : nullptr);
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    showPopUp(popUpListeners_, dialog, [weak](common::SspjBasedControl& closed) {
        const auto alive = weak.lock();
        // The cast holds because this callback is only given the dialog made above. If the
        // repeated send fails too, reload comes back here with a new dialog.
        if (alive && !alive->disposed() &&
            static_cast<common::PopUpDialogBase&>(closed).result == common::PopUpDialogBase::RESULT_YES) {
            static_cast<AssistSelector&>(*alive).reload();
        }
    });
}

void AssistSelector::onListChange()
{
    const auto* item = list_ ? list_->selectedItem() : nullptr;
    const auto* assist = item != nullptr ? std::any_cast<std::shared_ptr<model::AssistInfo>>(item) : nullptr;
    // Covers a change that leaves nothing selected as well as an item without an assist.
    if (assist == nullptr || !*assist) {
        return;
    }
    Quest::playSE();
    dispatchEventWith(VIEW_DONE, false, *assist);
}

void AssistSelector::onAssistDetailButtonTriggered(const std::shared_ptr<model::AssistInfo>& assist)
{
    Quest::playSE();
    const auto detail = std::make_shared<AssistDetailView>(host_.assets(), assist, services_.detail);
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    // The assist is captured by value, so the one reported is the one whose detail was opened,
    // even if the list has been reloaded since.
    showPopUp(popUpListeners_, detail, [weak, assist](common::SspjBasedControl& closed) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed() && static_cast<AssistDetailView&>(closed).selected) {
            alive->dispatchEventWith(VIEW_DONE, false, assist);
        }
    });
    detail->start();
}

void AssistSelector::dispose()
{
    // Both kinds of listener go before the base class takes the page down, so no closing pop-up or
    // list change calls into it halfway.
    popUpListeners_.clear();
    listChange_.reset();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
