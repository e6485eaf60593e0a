#pragma once
// A row showing an item: the host's background, the item's icon, its name in red-glowing white,
// its count with its counter word and its description. Outside any IItemInfoListHost the row
// shows only its texts.

#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"
#include "vesk/common/display/list/IItemInfoListHost.hpp"
#include "vesk/common/display/list/ImageItemRenderer.hpp"
#include "vesk/model/data/ItemInfo.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::common {

class ItemInfoListItemRenderer : public ImageItemRenderer {
public:
    static constexpr int WIDTH = 541;
    static constexpr int HEIGHT = 158;

    // Makes the control that shows an icon file; null leaves the place empty.
    using IconFactory = std::function<std::shared_ptr<engine::DisplayObject>(const std::string& file)>;
    static void setIconFactory(IconFactory factory);

    ItemInfoListItemRenderer();

    [[nodiscard]] const std::shared_ptr<engine::TextField>& titleField() const { return title_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& countField() const { return count_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& descriptionField() const { return description_; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& background() const { return background_; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& icon() const { return icon_; }

protected:
    void drawNewData() override;
    virtual void loadTexture(const model::ItemInfo& item);
    virtual void drawText(const model::ItemInfo& item);
    [[nodiscard]] virtual std::string getItemTitle(const model::ItemInfo& item) const { return item.name; }
    // The first parent of the owning list that is a host, or null.
    [[nodiscard]] virtual IItemInfoListHost* getListHost() const;
    void disposeImages() override;

private:
    [[nodiscard]] const model::ItemInfo* item() const;
    void makeFields();

    std::shared_ptr<engine::Image> background_;
    std::shared_ptr<engine::DisplayObject> icon_;
    std::shared_ptr<engine::TextField> title_;
    std::shared_ptr<engine::TextField> count_;
    std::shared_ptr<engine::TextField> description_;
};

} // namespace vesk::common
