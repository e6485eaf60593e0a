/*
 * Builds a vertical list from copied options and turns its selection changes into SELECTED events.
 * The list exists only after initialize(), which is why reset() and dispose() test it. Rows reach
 * the player screen through the public adv, so disposal clears that as well as the rows' data.
 */
#include "vesk/adventure/display/LockedChoiceDialog.hpp"

#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/display/LockedChoiceItemRenderer.hpp"
#include "vesk/common/display/list/CommonSelectList.hpp"

#include "engine/display/Stage.hpp"
#include "engine/ui/List.hpp"

namespace vesk::adventure::display {

LockedChoiceDialog::LockedChoiceDialog(Adventure* adv, std::vector<scenario::OptionNode> options)
    : adv(adv), options_(std::move(options))
{
}

LockedChoiceDialog::~LockedChoiceDialog() = default;

void LockedChoiceDialog::initialize()
{
    engine::Component::initialize();
    list_ = std::make_shared<engine::List>();
    engine::ListLayout layout;
    layout.direction = engine::ListLayout::Direction::Vertical;
    layout.justify = true;
    layout.paddingTop = PADDING_TOP;
    layout.gap = GAP;
    common::CommonSelectList::applyMenuListSettings(*list_, layout);
    list_->setSize(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT);
    list_->setItemRendererFactory([] { return std::make_shared<LockedChoiceItemRenderer>(); });
    // Each std::any holds an OptionNode by value; onListChange() and the rows must cast to exactly
    // that type.
    std::vector<std::any> items(options_.begin(), options_.end());
    list_->setDataProvider(std::move(items));
    // Added after the data is set, so filling the list cannot count as a pick.
    change_ = list_->addEventListener(engine::List::CHANGE, [this](engine::Event&) { onListChange(); });
    addChild(list_);
}

void LockedChoiceDialog::onListChange()
{
    const std::any* item = list_->selectedItem();
    const auto* option = item != nullptr ? std::any_cast<scenario::OptionNode>(item) : nullptr;
    // Covers the case of no selection, which reset() creates with index -1: no sound and no event.
    if (option == nullptr) {
        return;
    }
    Adventure::playSE();
    dispatchEventWith(SELECTED, false, *option);
}

void LockedChoiceDialog::reset()
{
    if (list_) {
        list_->setSelectedIndex(-1);
    }
}

void LockedChoiceDialog::dispose()
{
    // Detached first, so changes to the list during the teardown dispatch nothing.
    change_.reset();
    engine::Component::dispose();
    adv = nullptr;
    if (list_) {
        list_->setDataProvider({});
    }
}

} // namespace vesk::adventure::display
