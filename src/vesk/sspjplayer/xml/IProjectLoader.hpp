#pragma once
// One load of a project, pack or lone cell map: started once, it then completes or fails; each
// failed job reports its name.

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"

#include "vesk/common/display/IPathResolver.hpp"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>

namespace vesk::sspjplayer {

class IProjectLoader {
public:
    using XmlPtr = std::shared_ptr<pugi::xml_document>;
    using OnComplete = std::function<void(IProjectLoader&)>;
    using OnFailure = std::function<void(IProjectLoader&, const std::string& jobName)>;

    virtual ~IProjectLoader() = default;

    // Either handler may be empty.
    virtual void initEventHandlers(OnComplete onComplete, OnFailure onFailure) = 0;
    // Reads the loader's own file from its URL.
    virtual void start() = 0;
    // The same with the loader's own file already parsed.
    virtual void startWithXml(XmlPtr xml) = 0;
    // Null for a project-file loader whose file has not been parsed.
    [[nodiscard]] virtual std::shared_ptr<Project> result() const = 0;

    [[nodiscard]] virtual const std::string& resourceId() const = 0;
    virtual void setResourceId(std::string id) = 0;
    // Null loads in plain mode with the default texture options.
    [[nodiscard]] virtual const std::shared_ptr<const LoaderOptions>& options() const = 0;
    virtual void setOptions(std::shared_ptr<const LoaderOptions> options) = 0;
    [[nodiscard]] virtual const std::shared_ptr<const common::IPathResolver>& pathResolver() const = 0;
    virtual void setPathResolver(std::shared_ptr<const common::IPathResolver> resolver) = 0;
};

} // namespace vesk::sspjplayer
