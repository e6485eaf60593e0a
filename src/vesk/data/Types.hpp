#pragma once
// The member types of protocol classes: one C++ type per word of the message tables.

#include "engine/amf/Value.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk::data {

using Uint = std::uint32_t;
using Int = std::int32_t;
// NaN when unset.
using Number = double;
using Boolean = bool;
// Null on the wire when unset.
using String = std::optional<std::string>;
// Milliseconds since the Unix epoch, UTC.
using Date = std::optional<engine::amf::Date>;
using Bytes = std::optional<std::vector<std::uint8_t>>;
// A nested record; null when absent.
template <class T>
using Rec = std::shared_ptr<T>;
// Lists: absent (nullopt) and empty differ.
template <class T>
using List = std::optional<std::vector<std::shared_ptr<T>>>;
using IntList = std::optional<std::vector<std::int32_t>>;
using UintList = std::optional<std::vector<std::uint32_t>>;
using NumberList = std::optional<std::vector<double>>;
// An anonymous object's members in wire order.
template <class T>
using ObjectMap = std::vector<std::pair<std::string, T>>;
using IntMap = std::optional<ObjectMap<std::int32_t>>;
template <class T>
using RecMap = std::optional<ObjectMap<std::shared_ptr<T>>>;
using StringListMap = std::optional<ObjectMap<std::vector<std::string>>>;
// An anonymous object kept as read.
using Object = engine::amf::Value;

// The value of a member nobody set.
template <class T>
[[nodiscard]] T unsetValue()
{
    if constexpr (std::is_same_v<T, double>) {
        return std::nan("");
    } else {
        return T{};
    }
}

} // namespace vesk::data
