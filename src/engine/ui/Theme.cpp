/*
 * Holds the installed theme for the whole program and a table of style functions by control kind
 * and style name. Without an installed theme, look() falls back to one built by the plain
 * constructor.
 */
#include "engine/ui/Theme.hpp"

#include "engine/display/Quad.hpp"
#include "engine/ui/Component.hpp"

namespace vesk::engine {

namespace {

std::shared_ptr<Theme>& installed()
{
    static std::shared_ptr<Theme> theme;
    return theme;
}

} // namespace

Theme::Theme()
{
    textFormat.size = 24;
    textFormat.color = 0xE6E6E6;
    // Copied after size and colour are set, so the disabled format inherits the size.
    disabledTextFormat = textFormat;
    disabledTextFormat.color = 0x7A7A7A;
    headingFormat = textFormat;
    headingFormat.size = 28;
    headingFormat.color = 0xFFFFFF;
    modalOverlayFactory = [] {
        auto shade = std::make_shared<Quad>(100, 100, 0x000000);
        shade->setAlpha(0.5F);
        return shade;
    };
}

Theme::~Theme() = default;

Theme* Theme::current()
{
    return installed().get();
}

const Theme& Theme::look()
{
    static const Theme base;
    const Theme* theme = current();
    return theme != nullptr ? *theme : base;
}

// The old theme may be destroyed here, so references from look() should not be kept across a call.
void Theme::install(std::shared_ptr<Theme> theme)
{
    installed() = std::move(theme);
}

void Theme::setStyle(std::type_index kind, const std::string& styleName, Styler styler)
{
    styles_[{kind, styleName}] = std::move(styler);
}

void Theme::applyStyles(Component& component) const
{
    auto found = styles_.find({component.styleKind(), component.styleName()});
    if (found == styles_.end()) {
        // The default replaces a missing named style; it does not run in addition to a found one.
        found = styles_.find({component.styleKind(), std::string()});
    }
    if (found != styles_.end()) {
        found->second(component);
    }
}

} // namespace vesk::engine
