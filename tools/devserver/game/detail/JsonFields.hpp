#pragma once
// Reading fields of the seed files: a field of the wrong kind reads as absent.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace vesk::devserver::detail {

inline std::int64_t intOf(const nlohmann::json& j, const char* key, std::int64_t fallback = 0)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

inline std::string textOf(const nlohmann::json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// An empty list when the field is absent or no list.
inline const nlohmann::json& listOf(const nlohmann::json& doc, const char* key)
{
    static const nlohmann::json empty = nlohmann::json::array();
    const auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? *it : empty;
}

} // namespace vesk::devserver::detail
