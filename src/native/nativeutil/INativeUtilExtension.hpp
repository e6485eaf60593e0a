#pragma once
// The native utility extension: opens its four contexts. Each context reports into the status
// queue the extension was made with, under its own context name. Tests implement this with fakes.

#include "native/nativeutil/IAsyncLoaderContext.hpp"
#include "native/nativeutil/IResunpackContext.hpp"
#include "native/nativeutil/ISyncFuncContext.hpp"
#include "native/nativeutil/IWsContext.hpp"

#include <memory>

namespace vesk::native {

class INativeUtilExtension {
public:
    virtual ~INativeUtilExtension() = default;

    [[nodiscard]] virtual std::unique_ptr<ISyncFuncContext> openSyncFunc() = 0;
    [[nodiscard]] virtual std::unique_ptr<IAsyncLoaderContext> openAsyncLoader() = 0;
    // Null while the context has no implementation.
    [[nodiscard]] virtual std::unique_ptr<ws::IWsContext> openWs() = 0;
    [[nodiscard]] virtual std::unique_ptr<IResunpackContext> openResunpack() = 0;
};

} // namespace vesk::native
