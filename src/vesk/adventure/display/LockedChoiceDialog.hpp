#pragma once
// The choice of a scene with locked options: a scrolling list of the options' plates, locked and
// free together. Picking a row plays the decide sound and reports SELECTED with the option; the
// screen clears the pick with reset() when the option is not taken, so the row can be picked
// again.

#include "vesk/adventure/scenario/JumpNode.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/ui/Component.hpp"

#include <memory>
#include <vector>

namespace vesk::engine {
class List;
} // namespace vesk::engine

namespace vesk::adventure {
class Adventure;
} // namespace vesk::adventure

namespace vesk::adventure::display {

class LockedChoiceDialog : public engine::Component {
public:
    static constexpr const char* SELECTED = "selected";
    static constexpr float PADDING_TOP = 40;
    static constexpr float GAP = 30;

    // The player screen must outlive the dialog's rows; dispose() forgets it.
    LockedChoiceDialog(Adventure* adv, std::vector<scenario::OptionNode> options);
    ~LockedChoiceDialog() override;

    // The player screen whose plates the rows show; null once disposed.
    Adventure* adv;

    [[nodiscard]] const std::shared_ptr<engine::List>& list() const { return list_; }
    // Clears the pick.
    void reset();

    void dispose() override;

protected:
    void initialize() override;

private:
    void onListChange();

    std::vector<scenario::OptionNode> options_;
    std::shared_ptr<engine::List> list_;
    engine::ListenerHandle change_;
};

} // namespace vesk::adventure::display
