/*
 * Loads a cell map file, then the image it names, and attaches the resulting texture to the cell
 * map. The XML and the image have separate jobs, and the image's is added before the XML's is
 * marked done. In native mode the pixels pass from the read callback through whenContextReady to
 * onNativeImage, which creates the texture and uploads, and end in finishImage or failImage. In
 * plain mode a single callback does the same work on a decoded image. A native texture also gets a
 * restore action that reads its file again.
 */
#include "vesk/sspjplayer/xml/SsceLoader.hpp"

#include "vesk/sspjplayer/data/SsaeProject.hpp"
#include "vesk/sspjplayer/xml/ITextureBackend.hpp"
#include "vesk/sspjplayer/xml/IUrlReader.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"
#include "vesk/sspjplayer/xml/detail/LoaderSupport.hpp"

#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/app/IllegalOperationError.hpp"
#include "engine/display/Juggler.hpp"

#include <filesystem>

namespace vesk::sspjplayer {

// The state of one native image load, shared by the callbacks it passes through, so it lives until
// the last of them is gone.
struct SsceLoader::Image {
    std::shared_ptr<CellMap> cellMap;
    int job = 0;
    // The file read, kept for the restore after a lost context.
    std::string file;
    int errorNumber = 0;
    // Holds the pixels from the read until finishImage or failImage releases them; a retried
    // upload needs them again.
    native::Bytes bgra;
    int width = 0;
    int height = 0;
    double scale = 1;
    std::shared_ptr<engine::Texture> texture;
};

namespace {

// A final ".png" in any case becomes ".rqz".
std::string rqzPath(const std::string& path)
{
    // The length test keeps size() - 4 from wrapping around on a shorter path.
    if (path.size() >= 4) {
        std::string tail = path.substr(path.size() - 4);
        for (char& c : tail) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (tail == ".png") {
            return path.substr(0, path.size() - 4) + ".rqz";
        }
    }
    return path;
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fileExists(const std::string& file)
{
    // With the error_code overload, a path that can't be examined counts as missing instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

const engine::TextureOptions& textureOptionsOf(const LoaderOptions* options)
{
    // The defaults are static because the function returns a reference. The other result refers
    // into the options, which must stay alive while it is used.
    static const engine::TextureOptions defaults;
    return options && options->textureOptions() ? *options->textureOptions() : defaults;
}

// Uploads `bytes` into the texture, now or once the GPU context is back.
void uploadWhenReady(const LoaderContextPtr& context, std::weak_ptr<engine::Texture> texture,
                     std::shared_ptr<native::Bytes> bytes)
{
    // While the context is lost, the function schedules itself again every millisecond. Without a
    // juggler it can't wait and tries the upload straight away.
    if (context->textures->contextLost() && context->juggler) {
        context->juggler->delayCall([context, texture, bytes] { uploadWhenReady(context, texture, bytes); },
                                    0.001);
        return;
    }
    // The texture may have been released during the wait; the pixels are then dropped.
    if (const auto alive = texture.lock()) {
        context->textures->upload(*alive, *bytes);
    }
}

// The restore action: clear, read the same file again and fill the texture; no pixels are kept.
void restoreFromFile(const LoaderContextPtr& context, const std::weak_ptr<engine::Texture>& texture,
                     const std::string& file)
{
    const auto alive = texture.lock();
    if (!alive) {
        return;
    }
    // Clearing comes first, so the texture has defined contents while the file is being read.
    context->textures->clear(*alive);
    detail::readNative(
        *context, file, io::NativeConstants::FILE_TYPE_RQZ,
        [context, texture, file](external::AsyncLoaderEventData& data) {
            if (data.errorNumber != 0 || !data.data) {
                // The image's job was settled long before a restore, so there is no job left to
                // fail and the error is thrown.
                throw engine::Error(SsceLoader::RESTORE_FAILED + file);
            }
            // A shared buffer lets the repeated attempts pass the pixels along without copying
            // them.
            auto bytes = std::make_shared<native::Bytes>(std::move(*data.data));
            data.data.reset();
            uploadWhenReady(context, texture, std::move(bytes));
        },
        [] {});
}

} // namespace

std::shared_ptr<SsceLoader> SsceLoader::forProject(const std::string& filename,
                                                   std::shared_ptr<JobManager> jobs,
                                                   std::shared_ptr<Project> project, LoaderContextPtr context)
{
    // Both are required: the URL is derived from the project, and the jobs have to count towards
    // the parent's.
    if (!jobs || !project) {
        throw engine::ArgumentError("");
    }
    const std::string url = project->createRelativeUrl(filename);
    auto loader = std::shared_ptr<SsceLoader>(
        new SsceLoader(url, std::move(jobs), std::move(project), std::move(context)));
    // A stored filename marks a loader made by name. forSsceOnly leaves it unset, and start() then
    // skips the filename checks.
    loader->filename_ = filename;
    return loader;
}

std::shared_ptr<SsceLoader> SsceLoader::forSsceOnly(const std::string& url, LoaderContextPtr context)
{
    return std::shared_ptr<SsceLoader>(
        new SsceLoader(url, nullptr, std::make_shared<SsaeProject>(url), std::move(context)));
}

void SsceLoader::start()
{
    project_->setPathResolver(pathResolver());
    const bool native = nativeMode();
    // A leading slash is dropped only when the project returned the filename unchanged:
    // "/map.ssce" becomes "map.ssce", while a URL that already has a directory in front stays as
    // it is.
    if (filename_ && native && filename_->starts_with('/') && url_ == *filename_) {
        url_.erase(0, 1);
    }
    // The job is added before the name check, so that a refused name is reported as a failed job.
    const int job = jobs_->add("loading (.ssce) " + url_);
    if (filename_ && !detail::isSafeFileName(*filename_)) {
        jobs_->fail(job);
        return;
    }
    auto self = std::static_pointer_cast<SsceLoader>(shared_from_this());
    // In plain mode readOwnFile reads url_ and ignores the file argument. In native mode a failed
    // completion fails the job first and then throws the error given here.
    readOwnFile(
        job, native ? nativeFile(SspjLoader::makeCompressedFileUrl(url_, options().get())) : url_,
        [self, job](std::string_view bytes) { self->onFile(bytes, job); },
        [self] { throw engine::Error("file load error: " + self->url_); });
}

void SsceLoader::onFile(std::string_view bytes, int job)
{
    const std::string what = "loading (.ssce) " + url_;
    const XmlPtr xml = parseOrFail(bytes, job, what);
    if (!xml) {
        return;
    }
    std::shared_ptr<CellMap> map;
    try {
        map = CellMap::loadXml(xml->document_element());
    } catch (const engine::Error& error) {
        context_->trace(what + ": " + error.what());
        jobs_->fail(job);
        return;
    }
    // The image's job is added inside this call, so it is already counted when the XML's job is
    // marked done.
    loadImage(map);
    jobs_->done(job);
}

void SsceLoader::startWithXml(XmlPtr xml)
{
    if (!xml) {
        throw engine::IllegalOperationError();
    }
    project_->setPathResolver(pathResolver());
    const int job = jobs_->add("loading (.ssce) " + url_);
    loadImage(CellMap::loadXml(xml->document_element()));
    jobs_->done(job);
}

void SsceLoader::loadImage(const std::shared_ptr<CellMap>& cellMap)
{
    // Replacements are looked up by the cell map's name and must be applied before the image path
    // is read below. An empty replacement keeps the path from the file.
    if (const auto& replacements = options() ? options()->replaceCellMaps() : nullptr) {
        const auto found = replacements->find(cellMap->name());
        if (found != replacements->end() && !found->second.empty()) {
            cellMap->setImagePath(found->second);
        }
    }
    if (nativeMode()) {
        loadNativeImage(cellMap);
    } else {
        loadPlainImage(cellMap);
    }
    // The cell map joins the project without waiting for its image, and stays there if the image
    // fails; the texture is attached later.
    project_->cellMaps().push_back(cellMap);
}

void SsceLoader::loadNativeImage(const std::shared_ptr<CellMap>& cellMap)
{
    auto image = std::make_shared<Image>();
    image->cellMap = cellMap;
    // An image path "img/Hero.PNG" is looked up as "img/Hero.rqz" first and, if that isn't a file,
    // as plain "Hero.rqz".
    const std::string path = rqzPath(cellMap->imagePath());
    image->job = jobs_->add("native loading image " + path);
    // Textures are checked here because the later steps dereference them without another test.
    if (!detail::isSafeFileName(path) || !context_->textures) {
        jobs_->fail(image->job);
        return;
    }
    image->file = nativeFile(detail::withoutLeadingSlash(project_->createRelativeUrl(path)));
    if (!fileExists(image->file)) {
        image->file = nativeFile(detail::withoutLeadingSlash(project_->createRelativeUrl(fileNameOf(path))));
        if (!fileExists(image->file)) {
            jobs_->fail(image->job);
            return;
        }
    }
    auto self = std::static_pointer_cast<SsceLoader>(shared_from_this());
    detail::readNative(
        *context_, image->file, io::NativeConstants::FILE_TYPE_RQZ,
        [self, image](external::AsyncLoaderEventData& data) {
            // An error number is kept as it came, and a completion with neither a number nor data
            // becomes -1, so onNativeImage needs to test just one field.
            image->errorNumber = data.errorNumber != 0 ? data.errorNumber : (data.data ? 0 : -1);
            if (data.data) {
                // The buffer is moved out and the event's copy reset, so the pixels exist once.
                image->bgra = std::move(*data.data);
                data.data.reset();
            }
            // A missing width or height becomes 0, which onNativeImage refuses; a missing scale
            // becomes 1.
            image->width = data.width.value_or(0);
            image->height = data.height.value_or(0);
            image->scale = data.scale.value_or(1);
            // Creating a texture needs a live context, and the context may have been lost while
            // the file was read.
            self->whenContextReady([self, image] { self->onNativeImage(image); });
        },
        [self, image] { self->jobs_->fail(image->job); });
}

void SsceLoader::whenContextReady(std::function<void()> step) const
{
    // The step runs at once, inside this call, when the context is present; otherwise the check
    // repeats about every millisecond. The captured pointer keeps the loader alive between checks.
    if (context_->textures->contextLost() && context_->juggler) {
        auto self = std::static_pointer_cast<const SsceLoader>(shared_from_this());
        context_->juggler->delayCall([self, step] { self->whenContextReady(step); }, 0.001);
        return;
    }
    step();
}

void SsceLoader::onNativeImage(const std::shared_ptr<Image>& image)
{
    ITextureBackend& textures = *context_->textures;
    const int limit = textures.maxTextureSize();
    // Writing the scale test as !(scale > 0) refuses NaN too, which scale <= 0 would let through.
    if (image->errorNumber != 0 || image->width <= 0 || image->height <= 0 || image->width > limit ||
        image->height > limit || !(image->scale > 0)) {
        image->bgra = {};
        jobs_->fail(image->job);
        return;
    }
    const bool async = utils::DeviceUtil::asyncTextureEnabled();
    // Creation and a synchronous upload share one handler, so an engine error from either releases
    // the pixels and fails the job.
    try {
        image->texture = textures.createTexture(image->width, image->height, image->scale,
                                                textureOptionsOf(options().get()));
        if (!async) {
            textures.upload(*image->texture, image->bgra);
        }
    } catch (const engine::Error& error) {
        failImage(image, error.what());
        return;
    }
    if (!async) {
        finishImage(image);
        return;
    }
    auto self = std::static_pointer_cast<SsceLoader>(shared_from_this());
    // The callback may run before uploadAsync returns, as it does with RendererTextureBackend.
    // Capturing image keeps the pixel buffer alive until the upload has ended.
    textures.uploadAsync(*image->texture, image->bgra, [self, image](int errorId) {
        if (errorId == 0) {
            // This error gets one more attempt with the same pixels, uploaded synchronously once
            // the context is back. If that throws, the image fails for good.
            self->finishImage(image);
        } else if (errorId == ITextureBackend::UPLOAD_RETRY_ERROR) {
            self->whenContextReady([self, image] {
                self->context_->trace("SsceLoader #3790 Texture upload retry");
                try {
                    self->context_->textures->upload(*image->texture, image->bgra);
                } catch (const engine::Error& error) {
                    self->failImage(image, error.what());
                    return;
                }
                self->finishImage(image);
            });
        } else {
            self->failImage(image, "upload error " + std::to_string(errorId));
        }
    });
}

void SsceLoader::failImage(const std::shared_ptr<Image>& image, const std::string& reason)
{
    context_->trace("native loading image " + image->file + ": " + reason);
    // Pixels and texture are released before the job is failed, so handlers that run on the
    // failure find neither still held here.
    image->bgra = {};
    image->texture.reset();
    jobs_->fail(image->job);
}

void SsceLoader::finishImage(const std::shared_ptr<Image>& image)
{
    // The pixels can go now, because a restore reads the file again.
    image->bgra = {};
    // The action is stored with the texture, so a strong pointer in it would keep the texture
    // alive for ever.
    const std::weak_ptr<engine::Texture> weak = image->texture;
    context_->textures->setRestoreAction(*image->texture, [context = context_, weak, file = image->file] {
        restoreFromFile(context, weak, file);
    });
    // The job is marked done last, so whoever reacts to it finds the texture attached to the cell
    // map and registered with the project for disposal.
    image->cellMap->loadTexture(image->texture);
    project_->addDisposable(image->texture);
    jobs_->done(image->job);
}

void SsceLoader::loadPlainImage(const std::shared_ptr<CellMap>& cellMap)
{
    const int job = jobs_->add("loading image " + cellMap->imagePath());
    // The callback below uses the textures without testing them, so a missing service is turned
    // into a failed job here.
    if (!detail::isSafeFileName(cellMap->imagePath()) || !context_->urls || !context_->textures) {
        jobs_->fail(job);
        return;
    }
    auto self = std::static_pointer_cast<SsceLoader>(shared_from_this());
    context_->urls->readImage(
        project_->createRelativeUrl(cellMap->imagePath()),
        [self, cellMap, job](std::optional<DecodedImage> decoded) {
            ITextureBackend& textures = *self->context_->textures;
            const engine::TextureOptions& textureOptions = textureOptionsOf(self->options().get());
            const int limit = textures.maxTextureSize();
            // An unreadable or undecodable image arrives as an empty optional, and a decoded one
            // may still be larger than the backend accepts; both fail the job.
            if (!decoded || decoded->width <= 0 || decoded->height <= 0 || decoded->width > limit ||
                decoded->height > limit) {
                self->jobs_->fail(job);
                return;
            }
            std::shared_ptr<engine::Texture> texture;
            try {
                // A decoded PNG or JPEG carries no scale of its own, so the scale comes from the
                // texture options, unlike the native path, which takes it from the file read.
                texture = textures.createTexture(decoded->width, decoded->height, textureOptions.scale,
                                                 textureOptions);
                textures.upload(*texture, decoded->bgra);
            } catch (const engine::Error& error) {
                self->context_->trace("loading image " + cellMap->imagePath() + ": " + error.what());
                self->jobs_->fail(job);
                return;
            }
            cellMap->loadTexture(texture);
            self->project_->addDisposable(texture);
            self->jobs_->done(job);
        });
}

} // namespace vesk::sspjplayer
