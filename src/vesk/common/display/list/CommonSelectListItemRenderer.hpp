#pragma once
// A row of the standard menu list: a button-like background, a "new" flag above the row for new
// entries, and the entry's title. Subclasses supply the data item and the two pictures. A recycled
// row shows its next data on the same pictures and title.

#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"
#include "vesk/common/display/list/ImageItemRenderer.hpp"
#include "vesk/model/data/ICommonSelectListItem.hpp"

#include <memory>

namespace vesk::common {

class CommonSelectListItemRenderer : public ImageItemRenderer {
public:
    static constexpr int WIDTH = 598;
    static constexpr int HEIGHT = 111;
    static constexpr const char* CELL_NAME = "common_select_btn";
    static constexpr float MARGIN_LEFT = 60;
    static constexpr float NEW_ICON_Y = -40;

    CommonSelectListItemRenderer();

    // The pictures shown for the current data; null where it has none.
    [[nodiscard]] std::shared_ptr<engine::Image> backgroundImage() const { return shown(image); }
    [[nodiscard]] std::shared_ptr<engine::Image> newFlagImage() const { return shown(newIcon); }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& titleField() const { return title_; }

protected:
    void drawNewData() override;
    virtual void loadTexture(const model::ICommonSelectListItem& item);
    // The row's data as an entry; the base has none and fails.
    [[nodiscard]] virtual const model::ICommonSelectListItem& getDataItem() const;
    [[nodiscard]] virtual std::shared_ptr<engine::Texture> getBGTexture() const;
    [[nodiscard]] virtual std::shared_ptr<engine::Texture> getNewFlagTexture() const;
    virtual void drawText(const model::ICommonSelectListItem& item);
    void disposeImages() override;

    float fontSize = 26;
    float newIconX = 0;
    float newIconY = NEW_ICON_Y;
    std::shared_ptr<engine::Image> image;
    std::shared_ptr<engine::Image> newIcon;

private:
    [[nodiscard]] static std::shared_ptr<engine::Image> shown(const std::shared_ptr<engine::Image>& picture)
    {
        return picture && picture->visible() ? picture : nullptr;
    }
    // Shows the texture in the picture at that place, making the picture at its first texture;
    // hides it for none.
    void showPicture(std::shared_ptr<engine::Image>& picture, std::shared_ptr<engine::Texture> texture,
                     float x, float y);

    std::shared_ptr<engine::TextField> title_;
};

} // namespace vesk::common
