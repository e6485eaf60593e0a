/*
 * Wraps the real extension so that a test can see which paths a loader was asked for.
 * openAsyncLoader() puts a RecordingLoaderContext around the real loader context, which notes the
 * path of a load and forwards the calls unchanged. All contexts opened from one extension append
 * to the same public list, in the order of the loads.
 */
#pragma once
// The real native utility extension with every loader read recorded (its path as asked), for
// checks of which files a load touched.

#include "native/nativeutil/NativeUtilExtension.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

class RecordingLoaderContext final : public native::IAsyncLoaderContext {
public:
    RecordingLoaderContext(std::unique_ptr<native::IAsyncLoaderContext> real, std::vector<std::string>& reads)
        : real_(std::move(real)), reads_(reads)
    {
    }
    int asyncLoaderInit(unsigned workers) override { return real_->asyncLoaderInit(workers); }
    int asyncLoaderLoad(const std::string& path, int type, const native::LoadOptions& options) override
    {
        // The path is noted before the call is forwarded, so a load that fails is listed too.
        reads_.push_back(path);
        return real_->asyncLoaderLoad(path, type, options);
    }
    int asyncLoaderGetContent(int id, native::LoadContent& record) override
    {
        return real_->asyncLoaderGetContent(id, record);
    }
    int asyncLoaderDestroy() override { return real_->asyncLoaderDestroy(); }

private:
    std::unique_ptr<native::IAsyncLoaderContext> real_;
    // Refers to the extension's own list, so the extension must outlive the contexts it opened.
    std::vector<std::string>& reads_;
};

class RecordingNativeExtension final : public native::INativeUtilExtension {
public:
    explicit RecordingNativeExtension(native::StatusQueue& queue) : real_(queue) {}
    std::unique_ptr<native::ISyncFuncContext> openSyncFunc() override { return real_.openSyncFunc(); }
    std::unique_ptr<native::IAsyncLoaderContext> openAsyncLoader() override
    {
        return std::make_unique<RecordingLoaderContext>(real_.openAsyncLoader(), reads);
    }
    // No context is opened for these two; a caller gets null.
    std::unique_ptr<native::ws::IWsContext> openWs() override { return nullptr; }
    std::unique_ptr<native::IResunpackContext> openResunpack() override { return nullptr; }

    std::vector<std::string> reads;

private:
    native::NativeUtilExtension real_;
};

} // namespace vesk::testing
