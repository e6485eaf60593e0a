#include "vesk/boot/native2d/LoadingDialog.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/display/Quad.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::boot {
namespace {

std::shared_ptr<engine::TextField> text(const std::string& value, float size, float y, bool bold)
{
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = size;
    format.color = 0xFFFFFF;
    format.bold = bold;
    auto field = std::make_shared<engine::TextField>(640, size * 2, value, format);
    field->setY(y);
    return field;
}

} // namespace

LoadingDialog::LoadingDialog(float scale) : versionText_("ver. " + Vesk::appVersion())
{
    setScaleX(scale);
    setScaleY(scale);
    addChild(std::make_shared<engine::Quad>(640, 1136, 0x000000));
    auto mark = std::make_shared<engine::Quad>(220, 8, 0xEF0B60);
    mark->setX(210);
    mark->setY(620);
    addChild(mark);
    addChild(text(LOGO_TEXT, 96, 470, true));
    addChild(text(versionText_, 22, 1060, false));
}

void LoadingDialog::startWithAssetManager(utils::IAssetManager& store)
{
    const std::weak_ptr<bool> alive = alive_;
    store.loadQueue([this, alive](double ratio) {
        if (alive.expired()) {
            return;
        }
        progress_ = ratio;
        if (ratio >= 1) {
            dispatchEventWith(COMPLETE);
        }
    });
}

} // namespace vesk::boot
