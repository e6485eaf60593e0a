/*
 * Runs stamina recovery as a chain of pop-ups and implements the chooser that is one link of it. A
 * step hands its successor to show, which runs it when the pop-up reports that it has closed and
 * passes on that pop-up's result. The chooser's result is an item id, which then travels through
 * the confirmation and the use, and through a retry question if sending fails. Branches that stop
 * end in finish. Nothing else owns a flow: it lives through the shared pointers captured in its
 * pending callbacks.
 */
#include "vesk/common/display/popup/HealingItemDialog.hpp"

#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/ItemService.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "vesk/data/Messages.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::common {

namespace {

using model::ItemService;

// One run of the recovery flow: the pop-up shown now and the callback, called once at its end.
class HealingFlow : public std::enable_shared_from_this<HealingFlow> {
public:
    HealingFlow(std::shared_ptr<IAssets> assets, const HealingItemDialog::Flow& flow,
                std::function<void()> callback)
        : assets_(std::move(assets)), flow_(flow), callback_(std::move(callback))
    {
    }

    void askCounts()
    {
        data::CmdGetSpecifiedItems request;
        request.itemIds = std::vector<std::uint32_t>{ItemService::ITEM_ID_JEWEL, ItemService::ITEM_ID_HEAL_50,
                                                     ItemService::ITEM_ID_HEAL_100};
        const int sent = flow_.channel.sendCommand(
            request, HealingItemDialog::COUNTS_COMMAND,
            [self = shared_from_this()](const std::shared_ptr<data::Message>& reply) { self->offer(reply); });
        // A negative number is taken as a failed send, after which no reply would come to end the
        // flow.
        if (sent < 0) {
            finish();
        }
    }

private:
    // Turns the reply into counts. A null reply, one of another type or one without a list leaves
    // the sum at 0 and ends in the same notice as owning nothing. Counts of 0, 2 and 0 give a sum
    // of 2, so the chooser opens with all three rows, of which only the second can be tapped.
    void offer(const std::shared_ptr<data::Message>& reply)
    {
        std::vector<model::ItemCount> counts;
        std::uint64_t sum = 0;
        if (const auto* resp = dynamic_cast<const data::CmdGetSpecifiedItemsResp*>(reply.get());
            resp && resp->recoveryItemList) {
            for (const auto& record : *resp->recoveryItemList) {
                if (record) {
                    counts.push_back(model::ItemCount::fromCmddItem(*record));
                    sum += counts.back().count;
                }
            }
        }
        if (sum == 0) {
            show(std::make_shared<OkDialog>(popUpProject(), HealingItemDialog::NO_ITEMS),
                 [](HealingFlow& self, int) { self.finish(); });
            return;
        }
        show(std::make_shared<HealingItemDialog>(assets_, std::move(counts), flow_.items),
             [](HealingFlow& self, int result) {
                 // 0 is the result of a dismissed chooser; other values are the tapped item's id.
                 if (result == 0) {
                     self.finish();
                 } else {
                     self.confirm(static_cast<std::uint32_t>(result));
                 }
             });
    }

    void confirm(std::uint32_t itemId)
    {
        const auto item = flow_.items.find(itemId);
        // An id the item service does not know gives an empty name, and the question then starts
        // with the suffix.
        const std::string name = item ? item->name : std::string();
        show(std::make_shared<YesNoDialog>(popUpProject(), name + HealingItemDialog::CONFIRM_SUFFIX),
             [itemId](HealingFlow& self, int result) {
                 if (result == PopUpDialogBase::RESULT_YES) {
                     self.use(itemId);
                 } else {
                     self.finish();
                 }
             });
    }

    void use(std::uint32_t itemId)
    {
        // Two outcomes are kept apart here: the callback ends the flow, after a notice if there is
        // a message, while a false return means the request did not go out, and the player may try
        // again with the same id as often as sending fails.
        const bool sent = flow_.items.useHealingItem(
            itemId, [self = shared_from_this()](const std::optional<std::string>& message) {
                if (message) {
                    self->show(std::make_shared<OkDialog>(self->popUpProject(), *message),
                               [](HealingFlow& flow, int) { flow.finish(); });
                } else {
                    self->finish();
                }
            });
        if (!sent) {
            show(std::make_shared<CommandRetryDialog>(popUpProject()),
                 [itemId](HealingFlow& self, int result) {
                     if (result == PopUpDialogBase::RESULT_YES) {
                         self.use(itemId);
                     } else {
                         self.finish();
                     }
                 });
        }
    }

    // Shows the pop-up; on its "closed" runs the step with its result, then removes it.
    void show(const std::shared_ptr<PopUpDialogBase>& popUp, std::function<void(HealingFlow&, int)> next)
    {
        auto& popUps = flow_.popUps;
        listeners_.add(popUp->addEventListener(
            SspjBasedControl::CLOSED,
            [self = shared_from_this(), raw = popUp.get(), next = std::move(next), &popUps](engine::Event&) {
                // The step runs before the removal, so a following pop-up is already open when
                // this one leaves. The removal is conditional because the pop-up may no longer be
                // registered by then.
                next(*self, raw->result);
                if (popUps.isPopUp(*raw)) {
                    popUps.removePopUp(*raw, true);
                }
            }));
        popUps.addPopUp(popUp);
    }

    void finish()
    {
        if (finished_) {
            return;
        }
        // Set before the callback runs, so a second call made from inside it returns at once.
        finished_ = true;
        listeners_.clear();
        if (callback_) {
            callback_();
        }
    }

    [[nodiscard]] std::shared_ptr<sspjplayer::Project> popUpProject() const
    {
        return assets_->getProject(Projects::POPUP().id);
    }

    std::shared_ptr<IAssets> assets_;
    HealingItemDialog::Flow flow_;
    std::function<void()> callback_;
    engine::ListenerGroup listeners_;
    bool finished_ = false;
};

} // namespace

void HealingItemDialog::start(std::shared_ptr<IAssets> assets, const Flow& flow,
                              std::function<void()> callback)
{
    // make_shared is needed because askCounts calls shared_from_this. The temporary pointer ends
    // with this statement; from then on only the captured copies hold the flow.
    std::make_shared<HealingFlow>(std::move(assets), flow, std::move(callback))->askCounts();
}

void HealingItemDialog::enqueueSspjs(sspjplayer::SspjLoaderManager& loaderManager)
{
    loaderManager.addProject(Projects::COMMON6());
}

void HealingItemDialog::enqueueAssets(IAssets& assets, const ItemService& items)
{
    for (const auto id :
         {ItemService::ITEM_ID_HEAL_50, ItemService::ITEM_ID_HEAL_100, ItemService::ITEM_ID_JEWEL}) {
        assets.enqueueWithName(std::filesystem::path(items.getSmallIconFile(id)));
    }
}

const char* HealingItemDialog::buttonLabel(std::uint32_t itemId)
{
    switch (itemId) {
    case ItemService::ITEM_ID_JEWEL:
        return "ジュエルで全回復";
    case ItemService::ITEM_ID_HEAL_50:
        return "アイテムで半回復";
    case ItemService::ITEM_ID_HEAL_100:
        return "アイテムで全回復";
    default:
        throw engine::Error("Unknown item: " + std::to_string(itemId));
    }
}

// The base is initialised first, so assets is still valid for getProject before it is moved into
// assets_.
HealingItemDialog::HealingItemDialog(std::shared_ptr<IAssets> assets, std::vector<model::ItemCount> counts,
                                     const model::ItemService& items)
    : PopUpDialogBase(assets->getProject(Projects::COMMON6().id)), assets_(std::move(assets)),
      counts_(std::move(counts)), items_(items)
{
}

void HealingItemDialog::initialize()
{
    PopUpDialogBase::initialize();
    title_ = makeTextField(14, 210, 600, 32, TITLE, 28);
    addChild(title_);

    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Tiled;
    // Two columns pair up the children in the order addRow adds them, icon and then button: three
    // items make six children in three rows.
    layout.requestedColumnCount = 2;
    layout.horizontalAlign = engine::HAlign::Left;
    layout.verticalAlign = engine::VAlign::Center;
    layout.gap = 0;
    layout.verticalGap = 30;
    layout.paddingLeft = 90;
    auto group = std::make_shared<engine::LayoutGroup>(layout);
    group->setSize(610, 390);
    group->setPosition(14, 280);
    for (const auto& count : counts_) {
        addRow(*group, count);
    }
    addChild(group);
    listenToOverlay();
}

void HealingItemDialog::addRow(engine::DisplayObjectContainer& group, const model::ItemCount& count)
{
    const char* label = buttonLabel(count.itemId);
    // A missing icon keeps its cell, so that every button stays beside its own icon.
    std::shared_ptr<engine::DisplayObject> icon;
    const auto item = items_.find(count.itemId);
    if (const auto texture = item ? assets_->getTexture(item->smallIconFileName()) : nullptr) {
        icon = std::make_shared<engine::Image>(texture);
    } else {
        icon = std::make_shared<engine::DisplayObjectContainer>();
    }
    icon->setTouchable(false);
    group.addChild(icon);

    auto button = std::make_shared<engine::Button>(label);
    if (const auto skin = assets_->getTexture(CommonAssets::POPUP_BUTTON)) {
        button->setDefaultSkin(std::make_shared<engine::Image>(skin));
    }
    engine::TextFormat format;
    format.font = font;
    format.size = 28;
    format.color = textColor;
    button->setLabelFormat(format);
    button->setName(std::to_string(count.itemId));
    // An item with none left stays visible but cannot be chosen.
    button->setIsEnabled(count.count > 0);
    buttonListeners_.add(
        button->addEventListener(engine::Button::TRIGGERED, [this, id = count.itemId](engine::Event&) {
            // A second tap during the closing must not replace the chosen id.
            if (isClosing) {
                return;
            }
            // Set before closing starts, since the flow reads it when the closed event arrives.
            result = static_cast<int>(id);
            startClosing();
        }));
    buttons_.push_back(button);
    group.addChild(button);
}

// Finds the dimming layer by position: the sibling directly below the chooser, and only if it is a
// black quad. This needs the chooser to be in its parent already; with no parent, at index 0 or
// above anything else, touches outside do not dismiss it.
void HealingItemDialog::listenToOverlay()
{
    const auto parent = this->parent();
    const auto index = parent ? parent->childIndex(*this) : std::nullopt;
    if (!index || *index == 0) {
        return;
    }
    const auto& below = parent->childAt(*index - 1);
    const auto* quad = below->asQuad();
    if (quad == nullptr || quad->vertexColor(0) != 0x000000) {
        return;
    }
    overlayTouch_ = below->addEventListener(
        engine::TouchEvent::TOUCH, [this, overlay = below.get()](engine::Event& event) {
            const auto& touch = static_cast<engine::TouchEvent&>(event);
            if (touch.touch(*overlay, engine::TouchPhase::Began) == nullptr) {
                return;
            }
            // Only the first touch counts; result is left as it was, so the flow sees a dismissal.
            overlayTouch_.reset();
            startClosing();
        });
}

void HealingItemDialog::dispose()
{
    if (disposed()) {
        return;
    }
    // The overlay is a sibling and may outlive the chooser, while its listener captured this.
    overlayTouch_.reset();
    buttonListeners_.clear();
    PopUpDialogBase::dispose();
}

} // namespace vesk::common
