/*
 * Makes a new context on each open call and gives the caller sole ownership of it. The settings
 * stay here unchanged, so contexts opened later start from the same values.
 */
#include "native/nativeutil/NativeUtilExtension.hpp"

#include "native/nativeutil/AsyncLoaderContext.hpp"
#include "native/nativeutil/SyncFuncContext.hpp"

namespace vesk::native {

NativeUtilExtension::NativeUtilExtension(StatusQueue& reports, HttpSettings http, ws::BeastWsOptions ws,
                                         resunpack::ResunpackOptions unpack)
    : reports_(reports), http_(std::move(http)), ws_(ws), unpack_(std::move(unpack))
{
}

std::unique_ptr<ISyncFuncContext> NativeUtilExtension::openSyncFunc()
{
    // The context takes its own share of the path object, which therefore stays alive even if the
    // extension is destroyed first.
    return std::make_unique<SyncFuncContext>(documents_);
}

std::unique_ptr<IAsyncLoaderContext> NativeUtilExtension::openAsyncLoader()
{
    return std::make_unique<AsyncLoaderContext>(reports_, documents_, http_);
}

std::unique_ptr<ws::IWsContext> NativeUtilExtension::openWs()
{
    return std::make_unique<ws::BeastWsContext>(reports_, ws_);
}

std::unique_ptr<IResunpackContext> NativeUtilExtension::openResunpack()
{
    return std::make_unique<resunpack::ResunpackContext>(reports_, unpack_);
}

} // namespace vesk::native
