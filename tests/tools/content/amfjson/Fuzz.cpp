// Fuzz target of the JSON mapping: any text is refused (bad JSON, or a JsonMappingError) or maps
// to a message that encodes and decodes.

#include "content/amfjson/JsonMapping.hpp"
#include "content/amfjson/JsonMappingError.hpp"

#include "vesk/data/MessageCodec.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk::content;
    const Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    try {
        const auto message = messageFromJson(json);
        const auto bytes = vesk::data::encodeMessage(*message);
        if (amfToJson(bytes) != messageToJson(*message)) {
            std::abort();
        }
    } catch (const JsonMappingError&) {
    }
    return 0;
}
