/*
 * Loads an animation pack and starts the loads that depend on it. The parsed pack goes through
 * handlePack, which in plain mode starts the cell maps directly. In native mode it first settles
 * the target list, reads the split files of targets the pack doesn't hold yet, and lets
 * checkAllTargets start the cell maps once the last target is present. Child loaders share this
 * loader's counter and project, so their jobs are counted with the pack's own.
 */
#include "vesk/sspjplayer/xml/SsaeLoader.hpp"

#include "vesk/sspjplayer/data/SsaeProject.hpp"
#include "vesk/sspjplayer/xml/SsceLoader.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"
#include "vesk/sspjplayer/xml/detail/LoaderSupport.hpp"

#include "vesk/io/NativeConstants.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/IllegalOperationError.hpp"

#include <set>

namespace vesk::sspjplayer {

std::shared_ptr<SsaeLoader> SsaeLoader::create(std::string url, std::shared_ptr<JobManager> jobs,
                                               std::shared_ptr<Project> project, LoaderContextPtr context)
{
    // The project is built from url before url is moved into the loader below.
    if (!project) {
        project = std::make_shared<SsaeProject>(url);
    }
    return std::shared_ptr<SsaeLoader>(
        new SsaeLoader(std::move(url), std::move(jobs), std::move(project), std::move(context)));
}

void SsaeLoader::refuse()
{
    // A job is added just to be failed, so the refusal takes the same path to the handlers as a
    // failed read.
    jobs_->fail(jobs_->add("loading .ssae " + url_));
}

void SsaeLoader::start()
{
    // The project gets the resolver before the file is read, because the cell map loaders later
    // ask the project for relative URLs.
    project_->setPathResolver(pathResolver());
    const int job = jobs_->add("loading .ssae " + url_);
    if (nativeMode()) {
        // This path is kept as a member because loadSplit places the split files relative to its
        // directory.
        localFile_ = nativeFile(SspjLoader::makeCompressedFileUrl(url_, options().get()));
    }
    auto self = std::static_pointer_cast<SsaeLoader>(shared_from_this());
    readOwnFile(job, localFile_, [self, job](std::string_view bytes) { self->onFile(bytes, job); });
}

void SsaeLoader::startWithXml(XmlPtr xml)
{
    if (!xml) {
        throw engine::IllegalOperationError();
    }
    project_->setPathResolver(pathResolver());
    const int job = jobs_->add("loading .ssae " + url_);
    if (nativeMode()) {
        localFile_ = nativeFile(SspjLoader::makeCompressedFileUrl(url_, options().get()));
    }
    // A false result means the job has already been failed, so it must not be marked done as well.
    if (handlePack(*xml, job)) {
        jobs_->done(job);
    }
}

void SsaeLoader::onFile(std::string_view bytes, int job)
{
    const XmlPtr xml = parseOrFail(bytes, job, "loading .ssae " + url_);
    if (xml && handlePack(*xml, job)) {
        jobs_->done(job);
    }
}

bool SsaeLoader::handlePack(const pugi::xml_document& xml, int job)
{
    std::shared_ptr<AnimePack> pack;
    try {
        pack = AnimePack::loadXml(xml.document_element());
    } catch (const engine::Error& error) {
        context_->trace("loading .ssae " + url_ + ": " + error.what());
        jobs_->fail(job);
        return false;
    }
    bool ok = true;
    if (nativeMode()) {
        // Without a target list, the pack's own animation names become the targets.
        const auto& wanted = options() ? options()->targetAnimes() : nullptr;
        targets_ = wanted ? *wanted : pack->animeNames();
        std::vector<const AnimeCellMap*> splits;
        for (const std::string& target : targets_) {
            // A target already in the map needs no file. With targets walk and run, where the pack
            // holds walk and has an entry for run, only run goes into splits; a target with
            // neither fails the job.
            if (pack->animeMap().contains(target)) {
                continue;
            }
            if (const AnimeCellMap* entry = pack->findAnimeCellMap(target)) {
                splits.push_back(entry);
            } else {
                context_->trace("loading .ssae " + url_ + ": no animation " + target);
                ok = false;
            }
        }
        if (!ok) {
            jobs_->fail(job);
        } else {
            // Reads start after the whole list has been examined, so one missing target means that
            // no split file is read.
            for (const AnimeCellMap* entry : splits) {
                loadSplit(pack, *entry);
            }
            // With no split files this is the call that starts the cell maps. With some, it does
            // nothing until the last one has arrived.
            checkAllTargets(pack);
        }
    } else {
        for (const std::string& name : pack->cellmapNames()) {
            loadCellMap(name);
        }
    }
    project_->animePacks().push_back(pack);
    return ok;
}

void SsaeLoader::loadSplit(const std::shared_ptr<AnimePack>& pack, const AnimeCellMap& entry)
{
    if (!nativeMode() || localFile_.empty()) {
        throw engine::IllegalOperationError();
    }
    // Pack "hero" and entry "run" give "hero/run.xmlz", looked up below the directory of the
    // pack's own file.
    const std::string relative = pack->name() + "/" + entry.name + ".xmlz";
    const int job = jobs_->add("loading separated anime XML " + relative);
    // The job already exists at this point, so a refused name counts as a failed job and is not
    // passed over silently.
    if (pack->name().starts_with('/') || !detail::isSafeFileName(relative)) {
        jobs_->fail(job);
        return;
    }
    const std::string directory = detail::directoryOf(localFile_);
    const std::string file = directory.empty() ? relative : directory + "/" + relative;
    auto self = std::static_pointer_cast<SsaeLoader>(shared_from_this());
    detail::readNative(
        *context_, file, io::NativeConstants::FILE_TYPE_COMPRESSED,
        [self, pack, name = entry.name, relative, job](external::AsyncLoaderEventData& data) {
            if (data.errorNumber != 0 || !data.data) {
                self->jobs_->fail(job);
                return;
            }
            const std::string what = "loading separated anime XML " + relative;
            const XmlPtr xml = self->parseOrFail(
                {reinterpret_cast<const char*>(data.data->data()), data.data->size()}, job, what);
            if (!xml) {
                return;
            }
            try {
                pack->setAnime(name, Anime::loadXml(xml->document_element()));
            } catch (const engine::Error& error) {
                self->context_->trace(what + ": " + error.what());
                self->jobs_->fail(job);
                return;
            }
            // The cell maps are started before this job is marked done, so their jobs are
            // registered while this one is still open.
            self->checkAllTargets(pack);
            self->jobs_->done(job);
        },
        [self, job] { self->jobs_->fail(job); });
}

void SsaeLoader::checkAllTargets(const std::shared_ptr<AnimePack>& pack)
{
    // A name listed twice is counted twice on both sides, so duplicates do no harm. An empty
    // target list matches at once, 0 against 0, and asks for no cell maps.
    std::size_t present = 0;
    for (const std::string& target : targets_) {
        present += pack->animeMap().contains(target) ? 1 : 0;
    }
    if (present == targets_.size() && !cellMapsStarted_) {
        // The flag keeps the cell maps from being loaded twice when both a split's callback and
        // handlePack find the targets complete. It is set before the loads start.
        cellMapsStarted_ = true;
        loadRequiredCellMaps(*pack);
    }
}

void SsaeLoader::loadRequiredCellMaps(const AnimePack& pack)
{
    // The set merges ids shared by several animations, so each cell map is loaded once. The pack's
    // own table is asked first; without an entry, a pack with a single cell map uses id 0, and
    // otherwise the animation lists what it requires.
    std::set<int> needed;
    for (const std::string& target : targets_) {
        if (const AnimeCellMap* entry = pack.findAnimeCellMap(target)) {
            needed.insert(entry->mapIds.begin(), entry->mapIds.end());
        } else if (pack.cellmapNames().size() == 1) {
            needed.insert(0);
        } else if (const auto anime = pack.getAnime(target)) {
            const std::vector<int> ids = anime->getRequiredCellMapIds();
            needed.insert(ids.begin(), ids.end());
        }
    }
    for (const int id : needed) {
        // Ids index cellmapNames, and those outside it are skipped: with 3 names, ids 0, 2 and 5
        // load the first and third.
        if (id >= 0 && id < static_cast<int>(pack.cellmapNames().size())) {
            loadCellMap(pack.cellmapNames()[static_cast<std::size_t>(id)]);
        }
    }
}

void SsaeLoader::loadCellMap(const std::string& name)
{
    const std::string filename = name + ".ssce";
    auto loader = SsceLoader::forProject(filename, jobs_, project_, context_);
    // Options and resolver must be set before start(), which reads both.
    loader->setOptions(options());
    loader->setPathResolver(pathResolver());
    loader->start();
}

} // namespace vesk::sspjplayer
