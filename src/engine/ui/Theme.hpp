#pragma once
// The kit's theme: the look the controls start from (a dark mobile look), the modal overlay of
// pop-ups, and style functions per control kind and style name. One theme is installed at a time;
// a control that opts out of theme styles still takes the base look.

#include "engine/display/text/TextFormat.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace vesk::engine {

class Component;
class DisplayObject;

class Theme {
public:
    using Styler = std::function<void(Component&)>;
    using OverlayFactory = std::function<std::shared_ptr<DisplayObject>()>;

    Theme();
    virtual ~Theme();

    // The installed theme, or null.
    [[nodiscard]] static Theme* current();
    // The installed theme, or the built-in base look.
    [[nodiscard]] static const Theme& look();
    static void install(std::shared_ptr<Theme> theme);

    // A style for controls of a kind; the empty name is the kind's default style.
    void setStyle(std::type_index kind, const std::string& styleName, Styler styler);
    template <typename T>
    void setStyle(const std::string& styleName, std::function<void(T&)> styler)
    {
        setStyle(typeid(T), styleName,
                 [styler = std::move(styler)](Component& c) { styler(static_cast<T&>(c)); });
    }
    // Runs the style of the control's name, else its kind's default style.
    void applyStyles(Component& component) const;

    // The base look.
    TextFormat textFormat;         // labels, buttons, list rows
    TextFormat disabledTextFormat; // disabled controls
    TextFormat headingFormat;      // titles of panels and alerts
    std::uint32_t backgroundColor = 0x000000;
    std::uint32_t panelColor = 0x2B2B2B;
    std::uint32_t controlColor = 0x4A4A4A;
    std::uint32_t controlDownColor = 0x6A6A6A;
    std::uint32_t controlDisabledColor = 0x333333;
    std::uint32_t selectedColor = 0xEF0B60;
    std::uint32_t trackColor = 0x1E1E1E;
    std::uint32_t thumbColor = 0xB0B0B0;
    std::uint32_t insetColor = 0xF0F0F0;
    float gutterSize = 20;
    float smallGutterSize = 10;
    float gridSize = 88;
    float controlHeight = 64;
    float scrollBarSize = 6;
    // Makes the shade laid under a modal pop-up; the pop-up manager stretches it over its root.
    OverlayFactory modalOverlayFactory;
    // The least distance of a callout from the edges of its root.
    float calloutEdgeGap = 10;

private:
    std::map<std::pair<std::type_index, std::string>, Styler> styles_;
};

} // namespace vesk::engine
