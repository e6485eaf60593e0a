/*
 * Builds the screen's single text field from the navigator's active screen id.
 */
#include "vesk/common/display/DummyScreen.hpp"

#include "engine/ui/ScreenNavigator.hpp"

namespace vesk::common {

void DummyScreen::initialize()
{
    // No parent and a parent of another type both give null, and then no field is made.
    const auto* navigator = dynamic_cast<const engine::ScreenNavigator*>(parent().get());
    if (navigator == nullptr) {
        return;
    }
    engine::TextFormat format;
    format.size = 64;
    format.color = 0xFFFFFF;
    format.bold = true;
    field_ = std::make_shared<engine::TextField>(640, 100, navigator->activeScreenId(), format);
    field_->setY(568);
    addChild(field_);
}

} // namespace vesk::common
