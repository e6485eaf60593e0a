#pragma once
// The real native utility extension: the synchronous helpers and the loader share one document
// path; the WebSocket runs on Boost.Beast; the unpacker streams packs with libcurl.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/DocumentPath.hpp"
#include "native/nativeutil/HttpLoader.hpp"
#include "native/nativeutil/INativeUtilExtension.hpp"
#include "native/nativeutil/resunpack/ResunpackContext.hpp"
#include "native/nativeutil/ws/BeastWsContext.hpp"

namespace vesk::native {

class NativeUtilExtension final : public INativeUtilExtension {
public:
    // reports must outlive every context opened here.
    explicit NativeUtilExtension(StatusQueue& reports, HttpSettings http = {}, ws::BeastWsOptions ws = {},
                                 resunpack::ResunpackOptions unpack = {});

    [[nodiscard]] std::unique_ptr<ISyncFuncContext> openSyncFunc() override;
    [[nodiscard]] std::unique_ptr<IAsyncLoaderContext> openAsyncLoader() override;
    [[nodiscard]] std::unique_ptr<ws::IWsContext> openWs() override;
    [[nodiscard]] std::unique_ptr<IResunpackContext> openResunpack() override;

private:
    StatusQueue& reports_;
    HttpSettings http_;
    ws::BeastWsOptions ws_;
    resunpack::ResunpackOptions unpack_;
    std::shared_ptr<DocumentPath> documents_ = std::make_shared<DocumentPath>();
};

} // namespace vesk::native
