/*
 * Draws an item row in two passes, pictures and then texts, when the row's data changes. The
 * background and the text fields are made once and kept, while the icon is released and made again
 * for the new data. Background textures come from a host found among the owning list's parents,
 * and icons come from one factory shared by all rows of this type.
 */
#include "vesk/common/display/list/ItemInfoListItemRenderer.hpp"

#include "vesk/common/display/dialog/detail/DialogParts.hpp"

#include "engine/display/GlowFilter.hpp"
#include "engine/ui/List.hpp"
#include "vesk/Constants.hpp"
#include "vesk/model/ItemService.hpp"

namespace vesk::common {

namespace {

ItemInfoListItemRenderer::IconFactory& iconFactory()
{
    // Built on first use and empty until setIconFactory fills it; an empty factory means rows
    // without icons.
    static ItemInfoListItemRenderer::IconFactory factory;
    return factory;
}

std::shared_ptr<engine::TextField> makeField(float x, float y, float width, float height, float size,
                                             engine::HAlign horizontal, engine::VAlign vertical)
{
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = size;
    format.color = 0xFFFFFF;
    format.horizontalAlign = horizontal;
    format.verticalAlign = vertical;
    auto field = std::make_shared<engine::TextField>(width, height, std::string(), format);
    field->setPosition(x, y);
    field->setTouchable(false);
    return field;
}

} // namespace

void ItemInfoListItemRenderer::setIconFactory(IconFactory factory)
{
    iconFactory() = std::move(factory);
}

ItemInfoListItemRenderer::ItemInfoListItemRenderer() : ImageItemRenderer(WIDTH, HEIGHT) {}

const model::ItemInfo* ItemInfoListItemRenderer::item() const
{
    if (data() == nullptr) {
        return nullptr;
    }
    // The data may hold a shared pointer or the item itself. The pointer form of any_cast gives
    // null on a type mismatch, so other data, or an empty shared pointer, ends as null and nothing
    // is drawn.
    if (const auto* shared = std::any_cast<std::shared_ptr<model::ItemInfo>>(data()); shared && *shared) {
        return shared->get();
    }
    return std::any_cast<model::ItemInfo>(data());
}

void ItemInfoListItemRenderer::drawNewData()
{
    if (const model::ItemInfo* info = item()) {
        loadTexture(*info);
        drawText(*info);
    }
}

IItemInfoListHost* ItemInfoListItemRenderer::getListHost() const
{
    if (owner() == nullptr) {
        return nullptr;
    }
    for (auto parent = owner()->parent(); parent; parent = parent->parent()) {
        if (auto* host = dynamic_cast<IItemInfoListHost*>(parent.get())) {
            return host;
        }
    }
    return nullptr;
}

void ItemInfoListItemRenderer::loadTexture(const model::ItemInfo& info)
{
    IItemInfoListHost* host = getListHost();
    if (host == nullptr) {
        return;
    }
    // Tried again on later data while no texture has been supplied; once made, the background
    // stays.
    if (!background_) {
        if (auto texture = host->getItemBgTexture(WIDTH, HEIGHT)) {
            background_ = std::make_shared<engine::Image>(std::move(texture));
            background_->setTouchable(false);
            addChildAt(background_, 0);
        }
    }
    if (const auto& make = iconFactory()) {
        icon_ = make(model::ItemService::getIconFile(info));
        if (icon_) {
            icon_->setPosition(8, 10);
            addChild(icon_);
        }
    }
}

void ItemInfoListItemRenderer::makeFields()
{
    title_ = makeField(142, 2, 320, 34, 21, engine::HAlign::Left, engine::VAlign::Bottom);
    title_->setFilter(detail::makeTitleGlow(Constants::RED_FONT_COLOR2));
    count_ = makeField(462, 2, 66, 34, 17, engine::HAlign::Right, engine::VAlign::Bottom);
    count_->setText("0個");
    description_ = makeField(142, 37, 364, 70, 18, engine::HAlign::Left, engine::VAlign::Top);
}

void ItemInfoListItemRenderer::drawText(const model::ItemInfo& info)
{
    if (!title_) {
        makeFields();
        for (const auto& field : {title_, count_, description_}) {
            addChild(field);
        }
    } else {
        // loadTexture may just have put a new icon on top, so the kept fields are moved above it
        // again, one by one, which preserves their order.
        for (const auto& field : {title_, count_, description_}) {
            setChildIndex(*field, numChildren() - 1);
        }
    }
    title_->setText(getItemTitle(info));
    description_->setText(info.description);
    count_->setText(std::to_string(info.count) + info.unit);
}

void ItemInfoListItemRenderer::disposeImages()
{
    // Only the icon is released here; the background and the fields stay for the next data.
    if (icon_) {
        icon_->removeFromParent(true);
        icon_.reset();
    }
}

} // namespace vesk::common
