// Feeds arbitrary bytes to the pack reader in two pieces; any fault must be a PackError.

#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/PackReader.hpp"

#include <cstddef>
#include <cstdint>

namespace {

class DropSink final : public vesk::native::resunpack::IPackSink {
public:
    void onPutBegin(const vesk::native::resunpack::EntryRecord& /*record*/) override {}
    void onPutData(std::span<const std::uint8_t> plain) override { bytes_ += plain.size(); }
    void onPutEnd() override {}
    void onDelete(const std::string& /*name*/) override {}

private:
    std::size_t bytes_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DropSink sink;
    vesk::native::resunpack::PackReader reader(sink);
    const std::span<const std::uint8_t> input(data, size);
    try {
        reader.feed(input.first(size / 2));
        reader.feed(input.subspan(size / 2));
        reader.finish();
    } catch (const vesk::native::resunpack::PackError&) {
    }
    return 0;
}
