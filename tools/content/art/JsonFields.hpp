#pragma once
// Reading the content tool's JSON descriptions: typed members with defaults, colours and fills.
// Every refusal is a vesk::engine::Error naming the member.

#include "content/art/Canvas.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace vesk::content {

using Json = nlohmann::json;

[[noreturn]] void failDescription(const std::string& what);

template <typename T>
T member(const Json& object, const char* key, T fallback)
{
    if (!object.is_object()) {
        failDescription(std::string("expected an object around \"") + key + "\"");
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    try {
        return it->get<T>();
    } catch (const Json::exception&) {
        failDescription(std::string("bad value of \"") + key + "\"");
    }
}

// A member that must be there.
template <typename T>
T required(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key)) {
        failDescription(std::string("\"") + key + "\" is missing");
    }
    return member<T>(object, key, T{});
}

// "#RRGGBB" or "#RRGGBBAA".
[[nodiscard]] Rgba parseColour(const std::string& text);
// A colour text or {"from", "to", "direction": "vertical" | "horizontal"}.
[[nodiscard]] Fill parseFill(const Json& value);

} // namespace vesk::content
