/*
 * Draws one menu row from its entry: background and flag first, then the title. The children are
 * made when first needed and reused for later data. The base getters throw, so a subclass has to
 * supply the entry and both textures.
 */
#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"

#include "engine/app/Error.hpp"

namespace vesk::common {

namespace {

// Being noreturn, it lets the getters below do without a return value.
[[noreturn]] void abstractMethod(const char* name)
{
    throw engine::Error(std::string("Abstract method: CommonSelectListItemRenderer.") + name);
}

} // namespace

CommonSelectListItemRenderer::CommonSelectListItemRenderer() : ImageItemRenderer(WIDTH, HEIGHT) {}

void CommonSelectListItemRenderer::drawNewData()
{
    // Empty data stops here, before getDataItem is asked, and leaves the row's children as they
    // are.
    if (data() == nullptr || !data()->has_value()) {
        return;
    }
    const model::ICommonSelectListItem& item = getDataItem();
    loadTexture(item);
    drawText(item);
}

void CommonSelectListItemRenderer::loadTexture(const model::ICommonSelectListItem& item)
{
    showPicture(image, getBGTexture(), MARGIN_LEFT, 0);
    // A null texture hides the flag that a recycled row may still show from its previous entry.
    showPicture(newIcon, item.isNew() ? getNewFlagTexture() : nullptr, newIconX, newIconY);
}

void CommonSelectListItemRenderer::showPicture(std::shared_ptr<engine::Image>& picture,
                                               std::shared_ptr<engine::Texture> texture, float x, float y)
{
    if (!texture) {
        if (picture) {
            picture->setVisible(false);
        }
        return;
    }
    if (picture) {
        if (picture->texture() != texture) {
            picture->setTexture(std::move(texture));
        }
        picture->setVisible(true);
    } else {
        picture = std::make_shared<engine::Image>(std::move(texture));
        addChild(picture);
    }
    // Set on every call, so a changed offset also moves an existing picture.
    picture->setPosition(x, y);
}

const model::ICommonSelectListItem& CommonSelectListItemRenderer::getDataItem() const
{
    abstractMethod("getDataItem");
}

std::shared_ptr<engine::Texture> CommonSelectListItemRenderer::getBGTexture() const
{
    abstractMethod("getBGTexture");
}

std::shared_ptr<engine::Texture> CommonSelectListItemRenderer::getNewFlagTexture() const
{
    abstractMethod("getNewFlagTexture");
}

void CommonSelectListItemRenderer::drawText(const model::ICommonSelectListItem& item)
{
    if (!title_) {
        // fontSize is read only when the title is made; later changes have no effect on this row.
        engine::TextFormat format;
        format.font = "NotoSans";
        format.size = fontSize;
        format.color = 0xFFFFFF;
        title_ = std::make_shared<engine::TextField>(508, 74, std::string(), format);
        title_->setPosition(84, 5);
        title_->setAutoScale(true);
        title_->setTouchable(false);
        addChild(title_);
    } else {
        // A recycled row may get its first flag after the title was added, which would put the
        // flag on top; this brings the title back to the front.
        setChildIndex(*title_, numChildren() - 1);
    }
    title_->setText(item.title());
}

void CommonSelectListItemRenderer::disposeImages()
{
    // A recycled row keeps its pictures for its next data; they go with the row.
    for (auto* picture : {&image, &newIcon}) {
        if (!*picture) {
            continue;
        }
        // Whether the row itself is disposed decides between hiding a picture for reuse and
        // destroying it.
        if (!disposed()) {
            (*picture)->setVisible(false);
            continue;
        }
        (*picture)->removeFromParent(true);
        picture->reset();
    }
}

} // namespace vesk::common
