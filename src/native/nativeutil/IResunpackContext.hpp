#pragma once
// The extension's resource pack unpacker ("resunpack"). Its operations and the native unpacker
// come with the boot sequence; until then the extension opens no such context.

namespace vesk::native {

class IResunpackContext {
public:
    static constexpr const char* kContextName = "resunpack";
    virtual ~IResunpackContext() = default;
};

} // namespace vesk::native
