/*
 * Stores what the code under test sets on it and does no loading of its own. The handlers passed
 * to initEventHandlers() are kept until a test calls complete() or fail(), which run them at once
 * in the caller's thread.
 */
#pragma once
// A project loader whose completion and failures the test triggers, for code that runs a batch of
// sprite-animation projects.

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/IProjectLoader.hpp"

#include <memory>
#include <string>

namespace vesk::testing {

class FakeProjectLoader final : public sspjplayer::IProjectLoader {
public:
    // The project name is built from the member, since the parameter has already been moved from.
    // This works because id_ is declared before project_.
    explicit FakeProjectLoader(std::string id)
        : id_(std::move(id)), project_(std::make_shared<sspjplayer::Project>(id_ + ".ssae"))
    {
    }

    void initEventHandlers(OnComplete onComplete, OnFailure onFailure) override
    {
        onComplete_ = std::move(onComplete);
        onFailure_ = std::move(onFailure);
    }
    void start() override { ++starts; }
    // Keeps the document for inspection and leaves the starts counter alone, so the two ways of
    // starting can be told apart.
    void startWithXml(XmlPtr xml) override { startedWith = std::move(xml); }
    [[nodiscard]] std::shared_ptr<sspjplayer::Project> result() const override { return project_; }
    [[nodiscard]] const std::string& resourceId() const override { return id_; }
    // Changes the id only; the project keeps the name it was constructed with.
    void setResourceId(std::string id) override { id_ = std::move(id); }
    [[nodiscard]] const std::shared_ptr<const sspjplayer::LoaderOptions>& options() const override
    {
        return options_;
    }
    void setOptions(std::shared_ptr<const sspjplayer::LoaderOptions> options) override
    {
        options_ = std::move(options);
    }
    [[nodiscard]] const std::shared_ptr<const common::IPathResolver>& pathResolver() const override
    {
        return resolver_;
    }
    void setPathResolver(std::shared_ptr<const common::IPathResolver> resolver) override
    {
        resolver_ = std::move(resolver);
    }

    // Needs initEventHandlers() to have run first. Nothing stops a test from calling it more than
    // once.
    void complete() { onComplete_(*this); }
    void fail(const std::string& job) { onFailure_(*this, job); }

    int starts = 0;
    XmlPtr startedWith;

private:
    std::string id_;
    std::shared_ptr<sspjplayer::Project> project_;
    std::shared_ptr<const sspjplayer::LoaderOptions> options_;
    std::shared_ptr<const common::IPathResolver> resolver_;
    OnComplete onComplete_;
    OnFailure onFailure_;
};

} // namespace vesk::testing
