#pragma once
// The raw file loader over the native AsyncLoader: one loader per request, its COMPLETE or
// IO_ERROR turned into one RawLoadResult.

#include "vesk/common/display/IRawFileLoader.hpp"

namespace vesk::external {
class NativeUtil;
} // namespace vesk::external

namespace vesk::common {

class AsyncRawFileLoader : public IRawFileLoader {
public:
    explicit AsyncRawFileLoader(external::NativeUtil& bridge) : bridge_(bridge) {}
    void load(const std::string& path, int type, Completion done) override;

private:
    external::NativeUtil& bridge_;
};

} // namespace vesk::common
