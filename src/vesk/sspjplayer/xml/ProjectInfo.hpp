#pragma once
// A catalogue entry: the id a loaded project is kept under, its file's URL and its load options.

#include "vesk/sspjplayer/xml/LoaderOptions.hpp"

#include <memory>
#include <string>

namespace vesk::sspjplayer {

struct ProjectInfo {
    std::string id;
    // Relative to the resource directory, or a full URL.
    std::string url;
    std::shared_ptr<const LoaderOptions> loaderOptions;
};

} // namespace vesk::sspjplayer
