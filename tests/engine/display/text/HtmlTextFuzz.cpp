// Fuzz target: any bytes parse as the HTML subset without crashing.
#include "engine/display/text/HtmlText.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const vesk::engine::RichText text =
        vesk::engine::HtmlText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    static_cast<void>(text.length());
    return 0;
}
