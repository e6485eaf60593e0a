#pragma once
// The batch loader of the projects one screen needs: it starts them all together, reports the
// progress as each ends, then either completion, with the table from resource id to project, or
// the names of the file jobs that failed. Both final calls come once; an empty batch completes
// before start() returns.

#include "vesk/sspjplayer/xml/IProjectLoader.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/ProjectInfo.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::sspjplayer {

class SspjLoaderManager {
public:
    using ProjectMap = std::map<std::string, std::shared_ptr<Project>>;
    using OnAllComplete = std::function<void(SspjLoaderManager&)>;
    using OnFailure = std::function<void(SspjLoaderManager&, const std::vector<std::string>& texts)>;
    using OnProgress = std::function<void(double)>;

    explicit SspjLoaderManager(LoaderContextPtr context = nullptr);
    SspjLoaderManager(const SspjLoaderManager&) = delete;
    SspjLoaderManager& operator=(const SspjLoaderManager&) = delete;
    // Calls still to come from running loads are dropped.
    ~SspjLoaderManager();

    // Handed to loaders added without options or a resolver of their own.
    std::shared_ptr<const LoaderOptions> options;
    std::shared_ptr<const common::IPathResolver> pathResolver;

    // Picks the loader by the URL's ending (".ssae(z)", ".sspj(z)", ".ssce(z)", case-sensitive);
    // any other ending throws ArgumentError "Unknown suffix: " + url. Reads nothing yet.
    void addUrl(const std::string& url, const std::string& id, IProjectLoader::XmlPtr preloadedXml = nullptr,
                std::shared_ptr<const common::IPathResolver> altPathResolver = nullptr,
                std::shared_ptr<const LoaderOptions> altOptions = nullptr);
    void addProject(const ProjectInfo& info);
    // Adds a loader made elsewhere, as addUrl does with the one it makes.
    void addLoader(std::shared_ptr<IProjectLoader> loader, IProjectLoader::XmlPtr preloadedXml = nullptr);
    // Drops every loader whose id is a key of the table (a null value counts).
    void removeDuplicates(const ProjectMap& projects);

    void start(OnAllComplete onAllComplete, OnFailure onFailure, OnProgress onProgress = {});

    // Each loader's id to its project, in loader order, so a later loader of one id wins.
    [[nodiscard]] ProjectMap result() const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    // What the loaders run on; dressed avatars built from the loaded projects use it too.
    [[nodiscard]] const LoaderContextPtr& context() const { return context_; }

    // Disposes every project of the table; null values are skipped.
    static void disposeResult(const ProjectMap& result);

private:
    struct Entry {
        std::shared_ptr<IProjectLoader> loader;
        IProjectLoader::XmlPtr xml;
    };
    struct Batch;

    LoaderContextPtr context_;
    std::vector<Entry> entries_;
    std::shared_ptr<Batch> batch_;
};

} // namespace vesk::sspjplayer
