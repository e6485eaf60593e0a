#pragma once
// The extension's WebSocket context ("ws"). Its operations and the native transport come with
// the command channel; until then the extension opens no such context.

namespace vesk::native {

class IWsContext {
public:
    static constexpr const char* kContextName = "ws";
    virtual ~IWsContext() = default;
};

} // namespace vesk::native
