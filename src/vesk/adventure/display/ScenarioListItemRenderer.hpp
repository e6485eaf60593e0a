#pragma once
// A row of the story menu's scenario list: the scenario's title on the story screen's list button,
// with the "new" mark for a new scenario. A row without the story screen above its list raises
// "Story object not found".

#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"

#include <string>

namespace vesk::adventure {

class Story;

class ScenarioListItemRenderer : public common::CommonSelectListItemRenderer {
protected:
    [[nodiscard]] const vesk::model::ICommonSelectListItem& getDataItem() const override;
    [[nodiscard]] std::shared_ptr<engine::Texture> getBGTexture() const override;
    [[nodiscard]] std::shared_ptr<engine::Texture> getNewFlagTexture() const override;

private:
    [[nodiscard]] const Story& story() const;

    // The button's texture name, made once rather than at each recycled row.
    const std::string cellName_ = CELL_NAME;
};

} // namespace vesk::adventure
