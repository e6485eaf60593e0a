#pragma once
// Asks to confirm reading a story (its stamina and key-item cost), selling a costume (its name,
// icon and selling price) or a plain question. Draws once the opening has played and closes at
// once on its answer: yes parts give RESULT_YES, no parts RESULT_NO.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/model/data/ClothesSku.hpp"
#include "vesk/model/data/ScenarioSelectorItem.hpp"

#include <variant>

namespace vesk::common {

class Confirmation : public PopUpDialogBase {
public:
    // None draws nothing.
    using Data = std::variant<std::monostate, std::string, std::shared_ptr<const model::ScenarioSelectorItem>,
                              std::shared_ptr<const model::ClothesSku>>;

    // Entries are drawn 220 lower, on the second anime, when `topPosition` is false.
    Confirmation(ProjectPtr project, Data data, bool topPosition = true);

    // What the opening's end drew, or null.
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& drawn() const { return drawn_; }
    [[nodiscard]] const std::shared_ptr<engine::Component>& icon() const { return icon_; }
    void dispose() override;

protected:
    void onInitialAnimationEnd() override;

private:
    [[nodiscard]] std::shared_ptr<engine::DisplayObject>
    drawScenario(const model::ScenarioSelectorItem& entry);
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> drawClothes(const model::ClothesSku& clothes);
    [[nodiscard]] std::shared_ptr<engine::DisplayObjectContainer> makeGroup() const;

    Data data_;
    bool topPosition_;
    std::shared_ptr<engine::DisplayObject> drawn_;
    std::shared_ptr<engine::Component> icon_;
};

} // namespace vesk::common
