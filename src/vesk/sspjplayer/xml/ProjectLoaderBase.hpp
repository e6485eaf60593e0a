#pragma once
// The bookkeeping the three project loaders share: the source URL, the job counter and project
// (shared with a parent loader or their own), id, options, resolver, the services, and the
// handlers fed by the counter's "complete" and "failed".

#include "vesk/sspjplayer/util/JobManager.hpp"
#include "vesk/sspjplayer/xml/IProjectLoader.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::sspjplayer {

class ProjectLoaderBase : public IProjectLoader, public std::enable_shared_from_this<ProjectLoaderBase> {
public:
    void initEventHandlers(OnComplete onComplete, OnFailure onFailure) override;
    [[nodiscard]] std::shared_ptr<Project> result() const override { return project_; }

    [[nodiscard]] const std::string& resourceId() const override { return resourceId_; }
    void setResourceId(std::string id) override { resourceId_ = std::move(id); }
    [[nodiscard]] const std::shared_ptr<const LoaderOptions>& options() const override { return options_; }
    void setOptions(std::shared_ptr<const LoaderOptions> options) override { options_ = std::move(options); }
    [[nodiscard]] const std::shared_ptr<const common::IPathResolver>& pathResolver() const override
    {
        return pathResolver_;
    }
    void setPathResolver(std::shared_ptr<const common::IPathResolver> resolver) override
    {
        pathResolver_ = std::move(resolver);
    }

    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] const std::shared_ptr<JobManager>& jobManager() const { return jobs_; }
    [[nodiscard]] const LoaderContextPtr& context() const { return context_; }

protected:
    ProjectLoaderBase(std::string url, std::shared_ptr<JobManager> jobs, std::shared_ptr<Project> project,
                      LoaderContextPtr context);

    // Runs the completion handler; a project-file loader delays it.
    virtual void reportComplete();
    void callComplete();

    [[nodiscard]] bool nativeMode() const;
    // The options' native path rule (the resource-tree rule when there are no options).
    [[nodiscard]] std::string nativeFile(const std::string& path) const;
    // Reads the loader's own file, natively from `file` as a "z" file or by URL in plain mode, and
    // hands its bytes on. A failed read fails the job; `afterNativeError` runs after a native
    // completion with an error number.
    void readOwnFile(int job, const std::string& file, std::function<void(std::string_view)> onBytes,
                     std::function<void()> afterNativeError = {});
    // Parses bytes into a document; on a malformed file it writes the reason to the debug trace,
    // fails the job and gives null.
    [[nodiscard]] XmlPtr parseOrFail(std::string_view bytes, int job, const std::string& what) const;

    std::string url_;
    std::shared_ptr<JobManager> jobs_;
    std::shared_ptr<Project> project_;
    LoaderContextPtr context_;

private:
    std::string resourceId_;
    std::shared_ptr<const LoaderOptions> options_ = std::make_shared<const LoaderOptions>();
    std::shared_ptr<const common::IPathResolver> pathResolver_;
    OnComplete onComplete_;
    OnFailure onFailure_;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::sspjplayer
