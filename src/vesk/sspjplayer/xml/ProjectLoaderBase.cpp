/*
 * Carries the steps the concrete loaders have in common: reading their own file, parsing it and
 * reporting the outcome. A loader adds a job to the counter, passes its number to readOwnFile and
 * parses what arrives with parseOrFail; both settle the job as failed on an error, so the loader
 * has to mark it done only on success. The counter's events then reach the handlers set by
 * initEventHandlers. Loaders must be owned by a shared_ptr, since pending reads keep them alive
 * through shared_from_this.
 */
#include "vesk/sspjplayer/xml/ProjectLoaderBase.hpp"

#include "vesk/sspjplayer/xml/IUrlReader.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"
#include "vesk/sspjplayer/xml/detail/LoaderSupport.hpp"

#include "vesk/io/NativeConstants.hpp"

#include "vesk/external/NativeUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/IllegalOperationError.hpp"

namespace vesk::sspjplayer {

external::NativeUtil& LoaderContext::native() const
{
    return nativeUtil ? *nativeUtil : external::NativeUtil::getInstance();
}

void LoaderContext::trace(const std::string& line) const
{
    (log ? log : external::stderrLogSink())(line);
}

// A null counter or context is replaced by a fresh one, while a null project is kept as it is.
ProjectLoaderBase::ProjectLoaderBase(std::string url, std::shared_ptr<JobManager> jobs,
                                     std::shared_ptr<Project> project, LoaderContextPtr context)
    : url_(std::move(url)), jobs_(jobs ? std::move(jobs) : std::make_shared<JobManager>()),
      project_(std::move(project)),
      context_(context ? std::move(context) : std::make_shared<const LoaderContext>())
{
}

void ProjectLoaderBase::initEventHandlers(OnComplete onComplete, OnFailure onFailure)
{
    onComplete_ = std::move(onComplete);
    onFailure_ = std::move(onFailure);
    // The earlier listeners go first, so that a second call replaces the handlers instead of
    // adding a second report.
    listeners_.clear();
    // The listeners capture a bare this: the loader owns the counter, so a shared pointer stored
    // in the counter's listener would make a cycle.
    listeners_.add(
        jobs_->addEventListener(JobManager::COMPLETE, [this](engine::Event&) { reportComplete(); }));
    listeners_.add(jobs_->addEventListener(JobManager::FAILED, [this](engine::Event& event) {
        if (onFailure_) {
            const std::string* name = event.dataAs<std::string>();
            onFailure_(*this, name ? *name : std::string());
        }
    }));
}

void ProjectLoaderBase::reportComplete()
{
    callComplete();
}

void ProjectLoaderBase::callComplete()
{
    if (onComplete_) {
        onComplete_(*this);
    }
}

bool ProjectLoaderBase::nativeMode() const
{
    return SspjLoader::checkNativeAlgorithm(options_.get());
}

std::string ProjectLoaderBase::nativeFile(const std::string& path) const
{
    return options_ ? options_->nativePathResolver()(path) : utils::AssetUtil::resolveNativeResFile(path);
}

void ProjectLoaderBase::readOwnFile(int job, const std::string& file,
                                    std::function<void(std::string_view)> onBytes,
                                    std::function<void()> afterNativeError)
{
    auto self = shared_from_this();
    if (nativeMode()) {
        detail::readNative(
            *context_, file, io::NativeConstants::FILE_TYPE_COMPRESSED,
            [self, job, onBytes, afterNativeError](external::AsyncLoaderEventData& data) {
                // The job is failed before afterNativeError runs, because that callback may throw,
                // as the one from SsceLoader does.
                if (data.errorNumber != 0 || !data.data) {
                    self->jobs_->fail(job);
                    if (afterNativeError) {
                        afterNativeError();
                    }
                    return;
                }
                // The view points into the event's buffer, so onBytes has to finish with it before
                // it returns.
                onBytes({reinterpret_cast<const char*>(data.data->data()), data.data->size()});
            },
            [self, job] { self->jobs_->fail(job); });
        // This second failure route fails the job without running afterNativeError.
        return;
    }
    if (!context_->urls) {
        throw engine::IllegalOperationError("No plain-mode reader");
    }
    context_->urls->readText(url_, [self, job, onBytes](std::optional<std::string> text) {
        if (!text) {
            self->jobs_->fail(job);
            return;
        }
        onBytes(*text);
    });
}

IProjectLoader::XmlPtr ProjectLoaderBase::parseOrFail(std::string_view bytes, int job,
                                                      const std::string& what) const
{
    try {
        return SspjLoader::loadXML(bytes);
    } catch (const engine::Error& error) {
        context_->trace(what + ": " + error.what());
        jobs_->fail(job);
        return nullptr;
    }
}

} // namespace vesk::sspjplayer
