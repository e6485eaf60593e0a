/*
 * Reads a project's XML and starts a pack loader for each animepack name in it, all under one job
 * counter. start() reads the file and hands its bytes to onFile(), while startWithXml() takes a
 * parsed document; both end in buildProject(). A job stays open from before the read until the
 * packs have been started, so the shared counter cannot run out between the two stages. Completion
 * passes through reportComplete(), which may put it off.
 */
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include "vesk/sspjplayer/SspjPlayer.hpp"
#include "vesk/sspjplayer/data/LoaderUtil.hpp"
#include "vesk/sspjplayer/util/AltCompressionAlgorithm.hpp"
#include "vesk/sspjplayer/xml/SsaeLoader.hpp"
#include "vesk/sspjplayer/xml/detail/LoaderSupport.hpp"

#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/IllegalOperationError.hpp"
#include "engine/display/Juggler.hpp"

namespace vesk::sspjplayer {

namespace {

// A uniform fraction in [0, 1) from the injectable random source.
double randomFraction()
{
    // Even the top draw, steps - 1, divides to just under 1, and a double holds each of these
    // quotients exactly.
    constexpr int steps = 1 << 30;
    return static_cast<double>(utils::GameUtil::randomIntRange(0, steps - 1)) / steps;
}

} // namespace

std::shared_ptr<SspjLoader> SspjLoader::create(std::string url, LoaderContextPtr context)
{
    return std::shared_ptr<SspjLoader>(new SspjLoader(std::move(url), nullptr, nullptr, std::move(context)));
}

// pugixml copies the buffer here, so `data` need not outlive the call.
IProjectLoader::XmlPtr SspjLoader::loadXML(std::string_view data, const LoaderOptions*)
{
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result parsed =
        doc->load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_trim_pcdata);
    if (!parsed) {
        throw engine::Error(std::string("Malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                            parsed.description());
    }
    if (!doc->document_element()) {
        throw engine::Error("Malformed XML: no root element");
    }
    return doc;
}

std::string SspjLoader::makeCompressedFileUrl(const std::string& url, const LoaderOptions* options)
{
    // Any non-empty algorithm name counts here, not just the one checkNativeAlgorithm() asks for.
    // With one set, "a.sspj" becomes "a.sspjz" and "a.sspjz" stays.
    if (!options || options->compressionAlgorithm().empty() || url.ends_with('z')) {
        return url;
    }
    return url + "z";
}

bool SspjLoader::checkNativeAlgorithm(const LoaderOptions* options)
{
    return options && options->compressionAlgorithm() == AltCompressionAlgorithm::NATIVE_LZ4;
}

void SspjLoader::start()
{
    const int job = jobs_->add("loading (.sspj) " + url_);
    // The handler's copy of `self` keeps this loader alive until the read reports back.
    auto self = std::static_pointer_cast<SspjLoader>(shared_from_this());
    readOwnFile(job, nativeMode() ? nativeFile(url_) : url_,
                [self, job](std::string_view bytes) { self->onFile(bytes, job); });
}

void SspjLoader::onFile(std::string_view bytes, int job)
{
    const XmlPtr xml = parseOrFail(bytes, job, "loading (.sspj) " + url_);
    if (!xml) {
        return;
    }
    // Packs start in here under the same counter, so this job may be closed only afterwards.
    buildProject(*xml);
    jobs_->done(job);
}

void SspjLoader::startWithXml(XmlPtr xml)
{
    // Checked before the job is added, so that the throw leaves no job open.
    if (!xml) {
        throw engine::IllegalOperationError();
    }
    const int job = jobs_->add("loading (.sspj) " + url_);
    buildProject(*xml);
    jobs_->done(job);
}

void SspjLoader::buildProject(const pugi::xml_document& xml)
{
    auto project = std::make_shared<Project>(url_);
    project->setPathResolver(pathResolver());
    for (const pugi::xml_node value : xml.document_element().child("animepackNames").children("value")) {
        const std::string name = value.text().get();
        // The names come from the file itself. One that fails the check is not made into a URL;
        // its loader is still created with the raw name, and is told to refuse instead of start.
        const bool safe = detail::isSafeFileName(name);
        auto pack = SsaeLoader::create(safe ? detail::fileUrl(*project, name, nativeMode()) : name, jobs_,
                                       project, context_);
        // Set before start(), so the pack is read under the same options and resolver as the
        // project.
        pack->setOptions(options());
        pack->setPathResolver(pathResolver());
        if (safe) {
            pack->start();
        } else {
            pack->refuse();
        }
    }
    // Published only after the loop: if a step above throws, project_ keeps its former value.
    project_ = std::move(project);
}

void SspjLoader::reportComplete()
{
    // The delay is a random share of the setting: with 2 it lies from 0 to just under 2. Without a
    // juggler nothing could run the delayed call, so completion is reported at once.
    if (SspjPlayer::networkDelayEmulation > 0 && context_->juggler) {
        auto self = std::static_pointer_cast<SspjLoader>(shared_from_this());
        context_->juggler->delayCall([self] { self->callComplete(); },
                                     SspjPlayer::networkDelayEmulation * randomFraction());
        return;
    }
    callComplete();
}

} // namespace vesk::sspjplayer
