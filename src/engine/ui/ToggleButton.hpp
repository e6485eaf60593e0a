#pragma once
// A button that flips its selection when triggered and dispatches "change"; selected skins per state.

#include "engine/ui/Button.hpp"

namespace vesk::engine {

class ToggleButton : public Button {
public:
    static constexpr const char* CHANGE = "change";

    explicit ToggleButton(std::string label = {});

    [[nodiscard]] bool isSelected() const { return selected_; }
    void setIsSelected(bool selected);
    // Off: a tap triggers without flipping (a group decides).
    void setIsToggle(bool toggle) { toggle_ = toggle; }
    void setSelectedSkin(State state, std::shared_ptr<DisplayObject> skin);

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ToggleButton); }

protected:
    [[nodiscard]] std::shared_ptr<DisplayObject> currentSkin() const override;
    void trigger() override;

private:
    std::array<std::shared_ptr<DisplayObject>, 3> selectedSkins_;
    bool selected_ = false;
    bool toggle_ = true;
};

} // namespace vesk::engine
