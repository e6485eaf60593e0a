#include "native/nativeutil/NativeUtilExtension.hpp"

#include "native/nativeutil/AsyncLoaderContext.hpp"
#include "native/nativeutil/SyncFuncContext.hpp"

namespace vesk::native {

NativeUtilExtension::NativeUtilExtension(StatusQueue& reports, HttpSettings http)
    : reports_(reports), http_(std::move(http))
{
}

std::unique_ptr<ISyncFuncContext> NativeUtilExtension::openSyncFunc()
{
    return std::make_unique<SyncFuncContext>(documents_);
}

std::unique_ptr<IAsyncLoaderContext> NativeUtilExtension::openAsyncLoader()
{
    return std::make_unique<AsyncLoaderContext>(reports_, documents_, http_);
}

} // namespace vesk::native
