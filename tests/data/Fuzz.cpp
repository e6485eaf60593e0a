// Fuzz target of the message decoder: any body is refused with DecodeError or decodes to a
// message whose encoding decodes and encodes again to the same bytes.

#include "vesk/data/MessageCodec.hpp"

#include "engine/amf/DecodeError.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk::data;
    std::shared_ptr<Message> message;
    try {
        message = decodeMessage({data, size});
    } catch (const vesk::engine::amf::DecodeError&) {
        return 0;
    }
    const auto bytes = encodeMessage(*message);
    if (encodeMessage(*decodeMessage(bytes)) != bytes) {
        std::abort();
    }
    return 0;
}
