#pragma once
// The services the project loaders run on: the native loader, the frame scheduler for delayed
// calls, the texture backend, the plain-mode reader and the debug trace. One context is shared by
// a batch and every loader it makes; each service must outlive the loads.

#include "vesk/external/LogSink.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Juggler;
}
namespace vesk::external {
class NativeUtil;
}

namespace vesk::sspjplayer {

class ITextureBackend;
class IUrlReader;

struct LoaderContext {
    // Null: the process's bridge.
    external::NativeUtil* nativeUtil = nullptr;
    // Delayed calls: the completion delay and the waits for a lost context.
    engine::Juggler* juggler = nullptr;
    ITextureBackend* textures = nullptr;
    IUrlReader* urls = nullptr;
    // Debug trace lines; standard error when empty.
    external::LogSink log;

    [[nodiscard]] external::NativeUtil& native() const;
    void trace(const std::string& line) const;
};

using LoaderContextPtr = std::shared_ptr<const LoaderContext>;

} // namespace vesk::sspjplayer
