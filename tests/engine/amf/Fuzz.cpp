// Fuzz target of the AMF3 reader: any input is either refused with DecodeError or decodes to a
// value that survives a write and a second read unchanged.

#include "engine/amf/DecodeError.hpp"
#include "engine/amf/Reader.hpp"
#include "engine/amf/Writer.hpp"

#include <cstdlib>
#include <span>

using namespace vesk::engine::amf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        Reader skipper(bytes);
        skipper.skipValue();
    } catch (const DecodeError&) {
    }
    Value value;
    try {
        Reader reader(bytes);
        value = reader.readValue();
    } catch (const DecodeError&) {
        return 0;
    }
    std::vector<std::uint8_t> out;
    Writer writer(out);
    writer.writeValue(value);
    Reader again(out);
    if (!(again.readValue() == value)) {
        std::abort();
    }
    return 0;
}
