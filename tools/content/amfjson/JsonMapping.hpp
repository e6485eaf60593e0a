#pragma once
// Protocol messages to and from JSON, driven by the schema. A top-level object names its class
// ("$class": "CmdGetPlayerInfoResp"); nested records take theirs from the schema. Number may be
// null (NaN), Date is ISO 8601 UTC text, bytes are Base64; absent stays absent, [] stays empty.

#include "vesk/data/Message.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vesk::content {

using Json = nlohmann::ordered_json;

[[nodiscard]] Json messageToJson(const data::Message& message);
// Raises JsonMappingError for an unknown class or member, or a value of the wrong type.
[[nodiscard]] std::shared_ptr<data::Message> messageFromJson(const Json& json);

[[nodiscard]] std::vector<std::uint8_t> jsonToAmf(const Json& json);
[[nodiscard]] Json amfToJson(std::span<const std::uint8_t> body);

} // namespace vesk::content
