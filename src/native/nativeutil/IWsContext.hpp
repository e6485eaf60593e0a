#pragma once
// The extension's WebSocket context ("ws") under the name the other contexts use.

#include "native/nativeutil/ws/IWsContext.hpp"

namespace vesk::native {

using IWsContext = ws::IWsContext;

} // namespace vesk::native
