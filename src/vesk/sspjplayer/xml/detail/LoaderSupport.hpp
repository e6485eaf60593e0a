#pragma once
// Shared steps of the project loaders: native reads through the async loader, the confinement of
// names read from files, and the parse of a file's bytes into the model with its job settled.

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"

#include "vesk/external/AsyncLoaderEvent.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace vesk::sspjplayer::detail {

// Reads `file` as the native type; exactly one of the handlers runs, `onIoError` within the call
// when the read cannot start.
void readNative(const LoaderContext& context, const std::string& file, int type,
                std::function<void(external::AsyncLoaderEventData&)> onComplete,
                std::function<void()> onIoError);

// A name read from a downloaded file (a leading "/" meaning the top of the resource directory)
// that stays inside its tree: no "..", no scheme, no backslash or NUL, no empty segment.
[[nodiscard]] bool isSafeFileName(std::string_view name);
// The URL of a name read from a file of the project. In native mode a leading "/" that the
// project's resolver left alone means the top of the resource directory, so it is removed.
[[nodiscard]] std::string fileUrl(const Project& project, const std::string& name, bool native);
// The text without one leading "/".
[[nodiscard]] std::string withoutLeadingSlash(const std::string& path);
// The text up to its last "/" (none: empty).
[[nodiscard]] std::string directoryOf(const std::string& path);

} // namespace vesk::sspjplayer::detail
