/*
 * Reads colours and fills out of a JSON description and throws engine::Error through
 * failDescription at the first value that does not fit. A fill is either one colour string, giving
 * a flat fill, or an object with two colours and an optional direction; both forms rely on
 * parseColour.
 */
#include "content/art/JsonFields.hpp"

#include "engine/app/Error.hpp"

namespace vesk::content {

void failDescription(const std::string& what)
{
    throw engine::Error("Invalid description: " + what);
}

Rgba parseColour(const std::string& text)
{
    const bool hex =
        text.size() > 1 && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#' || !hex) {
        failDescription("colour " + text + " is not #RRGGBB or #RRGGBBAA");
    }
    Rgba rgba{0, 0, 0, 255};
    // Each step takes two digits past the '#'. "#FF8000" sets 255, 128, 0 and leaves alpha at 255;
    // nine characters allow a fourth step that sets alpha.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        rgba[i / 2] = static_cast<std::uint8_t>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    }
    return rgba;
}

Fill parseFill(const Json& value)
{
    if (value.is_string()) {
        return Fill::flat(parseColour(value.get<std::string>()));
    }
    if (!value.is_object()) {
        failDescription("a fill is a colour or {\"from\", \"to\"}");
    }
    Fill fill;
    fill.from = parseColour(required<std::string>(value, "from"));
    fill.to = parseColour(required<std::string>(value, "to"));
    const std::string direction = member<std::string>(value, "direction", "vertical");
    if (direction != "vertical" && direction != "horizontal") {
        failDescription("direction " + direction + " is not vertical or horizontal");
    }
    fill.vertical = direction == "vertical";
    return fill;
}

} // namespace vesk::content
