/*
 * Property setters only store values and mark what became invalid; draw() then does the work in
 * one pass, choosing or loading the source, measuring, and placing the image child. A load answers
 * through a callback that is checked against loadToken_, and its pixels go through takePicture()
 * to replaceTexture(), either directly or after a wait in a queue shared by the whole process.
 * held_ is the texture in hand, while ownsHeld_ and retainedKey_ say whether it may be overwritten
 * and whether a cache release is owed. The loaders, decoder, texture maker and timers come from
 * installServices(), which has to run before a source is loaded.
 */
#include "vesk/common/display/CustomImageLoader.hpp"

#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/TextureCache.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::common {
namespace {

// Being a local static, the set is built on first use, so it does not depend on the order in which
// other globals are initialised.
AssetServices& installed()
{
    static AssetServices services;
    return services;
}

// The process-wide deferred-texture queue.
struct TextureQueue {
    // The links are plain pointers that own nothing, so a control has to unlink itself before it
    // dies. Only the head counts time; the others wait to become head.
    CustomImageLoader* head = nullptr;
    CustomImageLoader* tail = nullptr;
};

TextureQueue& textureQueue()
{
    static TextureQueue queue;
    return queue;
}

// Gives the extension without its dot and with its case kept: "a.jpg" gives "jpg", but "a.JPG"
// gives "JPG" and matches none of the types tested here. An empty extension is returned as it is,
// because substr(1) on an empty string throws.
std::string exactExtension(const std::filesystem::path& file)
{
    const std::string ext = file.extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

// Tells the setter whether the value really differed, so that setting the same value again causes
// no new validation.
template <typename T>
bool change(T& field, T value)
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

} // namespace

// Held through a shared_ptr because replaceTexture() may capture it in a std::function, which
// needs a copyable callable.
struct CustomImageLoader::Pending {
    BGRATextureData picture;
    bool fromUrl = false;
};

void CustomImageLoader::installServices(AssetServices services)
{
    installed() = std::move(services);
}

const AssetServices& CustomImageLoader::services()
{
    return installed();
}

CustomImageLoader::CustomImageLoader()
{
    setUseThemeStyle(false);
}

// The queue and its neighbours hold raw pointers to this control, so it must be unlinked here even
// if dispose() was not called.
CustomImageLoader::~CustomImageLoader()
{
    removeFromTextureQueue();
}

void CustomImageLoader::setSource(Source source)
{
    if (source == source_) {
        return;
    }
    restoring_ = false;
    removeFromTextureQueue();
    if (const auto* file = std::get_if<std::filesystem::path>(&source);
        file && exactExtension(*file) == "png") {
        source = "file://" + std::filesystem::absolute(*file).string();
    }
    if (const auto* url = std::get_if<std::string>(&source); url && !url->empty()) {
        // Rewritten PNG paths reach this trace as well, not only addresses given by the caller.
        if (const auto& trace = services().trace) {
            trace("#### WARNING: CustomImageLoader.source old URL type loading: " + *url);
        }
    }
    source_ = std::move(source);
    const bool reusable =
        std::holds_alternative<std::filesystem::path>(source_) ||
        (std::holds_alternative<std::string>(source_) && !std::get<std::string>(source_).empty());
    // An owned texture is kept when the new source is a file or an address, so that
    // replaceTexture() can upload into it if the sizes match. It is not displayed meanwhile,
    // because loaded_ turns false below.
    if (!(ownsHeld_ && reusable)) {
        letGoTexture();
    }
    disposePending();
    shown_ = nullptr;
    shownWidth_ = shownHeight_ = 0;
    originalWidth_ = originalHeight_ = 0;
    if (image_) {
        image_->setVisible(false);
    }
    // Callbacks already under way carry the old token and are dropped when they arrive.
    ++loadToken_;
    nativeLoading_ = urlLoading_ = false;
    lastFile_.reset();
    lastUrl_.reset();
    // A texture given directly needs no load, so isLoaded() is true at once, before the next
    // draw() takes it into held_.
    loaded_ = std::holds_alternative<TexturePtr>(source_) && std::get<TexturePtr>(source_);
    invalidate(INVALIDATION_DATA);
}

void CustomImageLoader::setLoadingTexture(TexturePtr texture)
{
    if (change(loadingTexture_, std::move(texture))) {
        invalidate(INVALIDATION_STYLES);
    }
}

void CustomImageLoader::setErrorTexture(TexturePtr texture)
{
    if (change(errorTexture_, std::move(texture))) {
        invalidate(INVALIDATION_STYLES);
    }
}

void CustomImageLoader::setTextureScale(float scale)
{
    if (change(textureScale_, scale)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void CustomImageLoader::setScaleFactor(float factor)
{
    if (change(scaleFactor_, factor)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void CustomImageLoader::setColor(std::uint32_t rgb)
{
    if (change(color_, rgb)) {
        invalidate(INVALIDATION_STYLES);
    }
}

void CustomImageLoader::setTextureFormat(std::string format)
{
    if (change(textureFormat_, std::move(format))) {
        // Forgetting the last file and address lets the next commit load the same source again;
        // otherwise the guards in commitFile() and commitUrl() would stop it.
        lastFile_.reset();
        lastUrl_.reset();
        invalidate(INVALIDATION_DATA);
    }
}

void CustomImageLoader::setScaleContent(bool scale)
{
    if (change(scaleContent_, scale)) {
        invalidate(INVALIDATION_LAYOUT);
    }
}

void CustomImageLoader::setMaintainAspectRatio(bool keep)
{
    if (change(maintainAspectRatio_, keep)) {
        invalidate(INVALIDATION_LAYOUT);
    }
}

void CustomImageLoader::setScaleMode(std::string mode)
{
    if (change(scaleMode_, std::move(mode))) {
        invalidate(INVALIDATION_LAYOUT);
    }
}

void CustomImageLoader::setHorizontalAlign(std::string align)
{
    if (change(horizontalAlign_, std::move(align))) {
        invalidate(INVALIDATION_STYLES);
    }
}

void CustomImageLoader::setVerticalAlign(std::string align)
{
    if (change(verticalAlign_, std::move(align))) {
        invalidate(INVALIDATION_STYLES);
    }
}

void CustomImageLoader::setPadding(float padding)
{
    setPaddings(padding, padding, padding, padding);
}

void CustomImageLoader::setPaddings(float top, float right, float bottom, float left)
{
    bool changed = change(paddingTop_, top);
    // change() stands on the left of the || so that it runs for each side; the other way round,
    // the first changed side would keep the later ones from being stored.
    changed = change(paddingRight_, right) || changed;
    changed = change(paddingBottom_, bottom) || changed;
    changed = change(paddingLeft_, left) || changed;
    if (changed) {
        invalidate(INVALIDATION_STYLES);
    }
}

void CustomImageLoader::setMinWidth(float v)
{
    if (change(minWidth_, v)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void CustomImageLoader::setMaxWidth(float v)
{
    if (change(maxWidth_, v)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void CustomImageLoader::setMinHeight(float v)
{
    if (change(minHeight_, v)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void CustomImageLoader::setMaxHeight(float v)
{
    if (change(maxHeight_, v)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void CustomImageLoader::setDelayTextureCreation(bool delay)
{
    if (!change(delayTextureCreation_, delay)) {
        return;
    }
    // Switching the delay off releases the picture that was held back, without waiting for its
    // turn. Switching it on affects only pictures that arrive later.
    if (!delay && pending_) {
        processPendingTexture();
    }
}

// An infinite duration means a delayed picture waits outside the queue until the delay is switched
// off; a finite one means it waits its turn. Crossing from one to the other therefore joins or
// leaves the queue, and leaving keeps pending_. A change between finite values is seen by a
// running wait on its next frame.
void CustomImageLoader::setTextureQueueDuration(double seconds)
{
    const bool wasFinite = std::isfinite(textureQueueDuration_);
    if (!change(textureQueueDuration_, seconds)) {
        return;
    }
    const bool finite = std::isfinite(seconds);
    if (!wasFinite && finite && delayTextureCreation_ && pending_) {
        addToTextureQueue();
    } else if (!finite && delayTextureCreation_) {
        removeFromTextureQueue();
    }
}

// Answers for the whole rectangle of the control, padding included, and returns the control, not
// its image child. The right and bottom edges lie outside: at width 100, x = 99.5 hits and x = 100
// misses.
engine::DisplayObject* CustomImageLoader::hitTest(engine::Point local, bool forTouch)
{
    if (!visible() || (forTouch && !touchable())) {
        return nullptr;
    }
    return local.x >= 0 && local.y >= 0 && local.x < actualWidth() && local.y < actualHeight() ? this
                                                                                               : nullptr;
}

void CustomImageLoader::draw()
{
    const bool dataInvalid = isInvalid(INVALIDATION_DATA);
    const bool stylesInvalid = isInvalid(INVALIDATION_STYLES);
    if (dataInvalid) {
        commitData();
    }
    if ((dataInvalid || stylesInvalid) && image_) {
        image_->setColor(color_);
    }
    // The order matters: commitData() settles the shown texture, measure() sizes the control from
    // it, and layout() places the image in that size. Both run on every pass, whatever was
    // invalid.
    measure();
    layout();
}

void CustomImageLoader::commitData()
{
    if (const auto* texture = std::get_if<TexturePtr>(&source_); texture && *texture) {
        held_ = *texture;
        ownsHeld_ = false;
        loaded_ = true;
    } else if (const auto* file = std::get_if<std::filesystem::path>(&source_)) {
        commitFile(*file);
    } else if (const auto* url = std::get_if<std::string>(&source_); url && !url->empty()) {
        commitUrl(*url);
    }
    // An empty source, a null texture and an empty address come straight here and end up with the
    // error texture, or with no image if none is set.
    refreshCurrentTexture();
}

void CustomImageLoader::commitFile(const std::filesystem::path& file)
{
    // Finished and failed loads both invalidate the data again, so this runs several times for one
    // source. The guard keeps those passes from starting another load, which also means that a
    // failed file is not retried by itself.
    if (lastFile_ == file) {
        return;
    }
    lastFile_ = file;
    if (findSourceInCache()) {
        return;
    }
    const std::string extension = exactExtension(file);
    int type = 0;
    if (extension == "rqz") {
        type = io::NativeConstants::FILE_TYPE_RQZ;
    } else if (extension == "jpg") {
        type = io::NativeConstants::FILE_TYPE_JPEG;
    } else {
        // Raised from a timer: an error out of validation would leave the control stuck in it.
        const auto& setTimeout = services().setTimeout;
        if (setTimeout) {
            setTimeout([extension] { throw engine::Error("Unsupported file type: (" + extension + ")"); }, 0);
        }
        return;
    }
    const auto& loader = services().loader;
    if (!loader) {
        throw engine::Error("CustomImageLoader: no file loader installed");
    }
    nativeLoading_ = true;
    const std::string path = file.string();
    // The control may be gone, disposed or showing another source when the result comes, so the
    // callback holds it weakly and compares the token taken now.
    loader->load(
        path, type,
        [weak = std::weak_ptr<DisplayObject>(weak_from_this()), token = loadToken_, path](RawLoadResult&& r) {
            const auto alive = std::static_pointer_cast<CustomImageLoader>(weak.lock());
            if (alive && !alive->disposed() && alive->loadToken_ == token) {
                alive->onNativeLoaded(std::move(r), path);
            }
        });
}

void CustomImageLoader::commitUrl(const std::string& url)
{
    if (lastUrl_ == url) {
        return;
    }
    lastUrl_ = url;
    if (findSourceInCache()) {
        return;
    }
    urlLoading_ = true;
    const auto& loadUrl = services().loadUrl;
    const auto done = [weak = std::weak_ptr<DisplayObject>(weak_from_this()), token = loadToken_,
                       url](UrlLoadResult r) {
        const auto alive = std::static_pointer_cast<CustomImageLoader>(weak.lock());
        if (alive && !alive->disposed() && alive->loadToken_ == token) {
            alive->onUrlLoaded(std::move(r), url);
        }
    };
    // A missing loader is reported through the same callback, at once, so the error events are
    // sent while the data is still being committed.
    if (!loadUrl) {
        done(UrlLoadResult{std::nullopt, {}, true, "no address loader"});
        return;
    }
    loadUrl(url, done);
}

// A texture source or no source gives an empty key, which findSourceInCache() takes as "not
// cacheable".
std::string CustomImageLoader::cacheKey() const
{
    if (const auto* file = std::get_if<std::filesystem::path>(&source_)) {
        return file->string();
    }
    if (const auto* url = std::get_if<std::string>(&source_)) {
        return *url;
    }
    return {};
}

bool CustomImageLoader::findSourceInCache()
{
    // While a lost texture is being refilled the cache is passed over, since its entry may be the
    // very texture that needs new pixels.
    if (!cache_ || restoring_) {
        return false;
    }
    const std::string key = cacheKey();
    if (key.empty() || !cache_->hasTexture(key)) {
        return false;
    }
    letGoTexture();
    held_ = cache_->retainTexture(key);
    // Remembering the key is what makes letGoTexture() give this retain back later.
    retainedKey_ = key;
    ownsHeld_ = false;
    loaded_ = true;
    nativeLoading_ = urlLoading_ = false;
    // The texture is put in place before the event, so a listener for COMPLETE can already read
    // the picture's original size.
    refreshCurrentTexture();
    dispatchEventWith(COMPLETE);
    return true;
}

// Picks the held texture once loaded, the loading texture while an address loads, and the error
// texture otherwise. The image child exists only while there is a texture to show.
void CustomImageLoader::refreshCurrentTexture()
{
    TexturePtr candidate;
    if (loaded_) {
        candidate = held_;
    } else if (urlLoading_) {
        candidate = loadingTexture_;
    } else {
        candidate = errorTexture_;
    }
    // Nothing to do if the texture is the same, the child exists exactly when it should, and it is
    // visible. The last test matters because setSource() hides the child without removing it.
    if (candidate == shown_ && (image_ != nullptr) == (candidate != nullptr) &&
        (!image_ || image_->visible())) {
        return;
    }
    shown_ = candidate;
    if (!candidate) {
        shownWidth_ = shownHeight_ = 0;
        originalWidth_ = originalHeight_ = 0;
        if (image_) {
            removeChild(*image_, true);
            image_.reset();
        }
        return;
    }
    shownWidth_ = candidate->width();
    shownHeight_ = candidate->height();
    originalWidth_ = candidate->root().pixelWidth();
    originalHeight_ = candidate->root().pixelHeight();
    if (!image_) {
        image_ = std::make_shared<engine::Image>(candidate);
        image_->setColor(color_);
        addChild(image_);
    } else {
        image_->setTexture(candidate);
    }
    image_->setVisible(true);
    invalidate(INVALIDATION_LAYOUT);
}

void CustomImageLoader::onNativeLoaded(RawLoadResult&& result, const std::string& path)
{
    nativeLoading_ = false;
    if (result.refused || result.errorNumber != 0) {
        // A refused load has no error number of its own and is reported as -1. The events go out
        // before the throw, so listeners hear of the failure even though the error then leaves
        // through the loader's callback.
        failLoad(IO_ERROR, {path, result.refused ? -1 : result.errorNumber});
        throw engine::Error("File load error: " + utils::StringUtil::basename(path));
    }
    dispatchEventWith(PROGRESS, false, 1.0);
    takePicture({std::move(result.data), result.width, result.height, result.scale}, false);
}

void CustomImageLoader::onUrlLoaded(UrlLoadResult&& result, const std::string& url)
{
    urlLoading_ = false;
    if (!result.bytes) {
        failLoad(result.securityError ? SECURITY_ERROR : IO_ERROR, {url, 0});
        return;
    }
    const auto& decode = services().decodePng;
    BGRATextureData picture;
    try {
        // A missing decoder takes the same path as a picture that cannot be decoded: the catch
        // below turns both into an IO_ERROR event, and nothing is thrown to the address loader.
        if (!decode) {
            throw engine::Error("no image decoder");
        }
        picture = decode(*result.bytes);
    } catch (const std::exception&) {
        failLoad(IO_ERROR, {url, 0});
        return;
    }
    // Decoded addresses take the control's scale factor. For native files it is the reverse: the
    // result brings its scale, and replaceTexture() copies it into scaleFactor_.
    picture.scale = scaleFactor_;
    takePicture(std::move(picture), true);
}

// Listeners get the general ERROR first and then the specific event, with the same details. The
// next draw() falls back to the error texture because loaded_ is false.
void CustomImageLoader::failLoad(const std::string& event, ImageLoadFailure failure)
{
    letGoTexture();
    loaded_ = false;
    invalidate(INVALIDATION_DATA);
    dispatchEventWith(ERROR, false, failure);
    dispatchEventWith(event, false, failure);
}

void CustomImageLoader::takePicture(BGRATextureData picture, bool fromUrl)
{
    // A held texture of another size is of no use for the new pixels, so it is let go now and not
    // kept through a possible wait in the queue. With 256x128 held and 256x256 arriving, a new
    // texture will be made.
    if (held_) {
        const auto& root = held_->root();
        const bool reusable = root.pixelWidth() == picture.width && root.pixelHeight() == picture.height &&
                              held_->scale() == scaleFactor_ && textureFormat_ == "bgra";
        if (!reusable) {
            letGoTexture();
            disposePending();
        }
    }
    auto pending = std::make_shared<Pending>(Pending{std::move(picture), fromUrl});
    // Refilling a lost texture skips the delay, since that texture is already in use.
    if (delayTextureCreation_ && !restoring_) {
        pending_ = std::move(pending);
        if (std::isfinite(textureQueueDuration_)) {
            addToTextureQueue();
        }
        return;
    }
    replaceTexture(std::move(pending));
}

void CustomImageLoader::replaceTexture(std::shared_ptr<Pending> pending)
{
    const auto& svc = services();
    // Nothing can be uploaded without a context, so the pixels stay alive in the retry callback,
    // which comes back here until the context returns or the source changes.
    if (svc.contextLost && svc.contextLost()) {
        if (svc.trace) {
            svc.trace("CustomImageLoader: Context lost while processing loaded image, retrying...");
        }
        retryLater([pending](CustomImageLoader& self) { self.replaceTexture(pending); });
        return;
    }
    // Another control may have cached the same source while this one was loading or waiting. The
    // lookup has then sent COMPLETE already, so this branch must not send it again.
    if (findSourceInCache()) {
        pending->picture.dispose();
        invalidate(INVALIDATION_DATA);
        return;
    }
    BGRATextureData& picture = pending->picture;
    // With equal pixel size and scale the new pixels go into the existing texture object, so
    // everyone who holds it sees them. This is also how a lost texture is refilled.
    if (held_ && held_->root().pixelWidth() == picture.width &&
        held_->root().pixelHeight() == picture.height && scaleFactor_ == static_cast<float>(picture.scale)) {
        svc.uploadTexture(*held_, picture);
    } else {
        letGoTexture();
        held_ = svc.makeTexture(picture);
        scaleFactor_ = static_cast<float>(picture.scale);
        // Must follow the assignment of scaleFactor_, because the restore callback copies that
        // value.
        bindRestore(held_);
        if (cache_) {
            const std::string key = cacheKey();
            cache_->addTexture(key, held_, true);
            retainedKey_ = key;
        }
    }
    picture.dispose();
    // A cached texture may be on show in other controls, so it is not marked as owned; otherwise
    // setSource() would keep it and a later picture could overwrite it for all of them.
    ownsHeld_ = !cache_;
    restoring_ = false;
    loaded_ = true;
    invalidate(INVALIDATION_DATA);
    dispatchEventWith(COMPLETE);
}

void CustomImageLoader::bindRestore(const TexturePtr& texture)
{
    // The texture stores this callback, so it captures the texture weakly; a strong pointer would
    // make the texture keep itself alive. Source, format and factor are copied because the control
    // may have moved on by the time the context is lost.
    texture->setRestoreCallback([weak = std::weak_ptr<DisplayObject>(weak_from_this()),
                                 lost = std::weak_ptr<engine::Texture>(texture), source = source_,
                                 format = textureFormat_, factor = scaleFactor_] {
        const auto texture = lost.lock();
        if (!texture) {
            return;
        }
        const auto alive = std::static_pointer_cast<CustomImageLoader>(weak.lock());
        if (alive && !alive->disposed() && alive->held_ == texture) {
            alive->onTextureLost(texture);
            return;
        }
        // The control shows something else now: a stand-in refills the texture where it lives.
        auto standIn = std::make_shared<CustomImageLoader>();
        // The fields are written directly because setSource() would let go of held_, the texture
        // that is to be refilled.
        standIn->source_ = source;
        standIn->held_ = texture;
        standIn->textureFormat_ = format;
        standIn->scaleFactor_ = factor;
        standIn->restoring_ = true;
        standIn->keepAlive_ = standIn;
        standIn->restoredHandle_ = standIn->addEventListener(COMPLETE, [raw = standIn.get()](engine::Event&) {
            raw->held_.reset();
            raw->shown_.reset();
            if (raw->image_) {
                raw->image_->setTexture(nullptr);
            }
            raw->dispose();
            // Released after this dispatch, not inside it.
            services().setTimeout([keep = std::move(raw->keepAlive_)] {}, 0);
        });
        standIn->validate();
    });
}

// held_ stays as it is, so the reloaded pixels go back into the same texture object. Clearing the
// last file and address gets past the load guards, and restoring_ gets past the cache and the
// delay.
void CustomImageLoader::onTextureLost(const TexturePtr& /*texture*/)
{
    restoring_ = true;
    lastFile_.reset();
    lastUrl_.reset();
    loaded_ = false;
    invalidate(INVALIDATION_DATA);
}

void CustomImageLoader::letGoTexture()
{
    // Only a texture taken from or added to the cache has a key; others are simply dropped.
    if (retainedKey_ && cache_) {
        cache_->releaseTexture(*retainedKey_);
    }
    retainedKey_.reset();
    held_.reset();
    ownsHeld_ = false;
}

void CustomImageLoader::disposePending()
{
    if (pending_) {
        pending_->picture.dispose();
        pending_.reset();
    }
}

// Works out only the sides that have no explicit size. When proportions are kept, a limit on one
// side also scales the other: a 200x100 picture with explicit height 50 and no padding gets ratio
// 50 / 100 = 0.5 and width 100; with a maximum height of 80 instead, it becomes 160x80.
bool CustomImageLoader::measure()
{
    const bool needWidth = !explicitWidth();
    const bool needHeight = !explicitHeight();
    if (!needWidth && !needHeight) {
        return false;
    }
    const float tw = shown_ ? shownWidth_ * textureScale_ : 0;
    const float th = shown_ ? shownHeight_ * textureScale_ : 0;
    const bool keepRatio = scaleContent_ && maintainAspectRatio_;
    // The ratio by which the other side's limits scale this side.
    const auto ratio = [](std::optional<float> explicitSize, float maxSize, float minSize, float size) {
        // Without a picture the size is 0, and the ratio must not divide by it.
        if (size <= 0) {
            return 1.0F;
        }
        if (explicitSize) {
            return *explicitSize / size;
        }
        if (maxSize < size) {
            return maxSize / size;
        }
        if (minSize > size) {
            return minSize / size;
        }
        return 1.0F;
    };
    float width = explicitWidth().value_or(0);
    if (needWidth) {
        width = tw * (keepRatio ? ratio(explicitHeight(), maxHeight_, minHeight_, th) : 1.0F) + paddingLeft_ +
                paddingRight_;
    }
    float height = explicitHeight().value_or(0);
    if (needHeight) {
        height = th * (keepRatio ? ratio(explicitWidth(), maxWidth_, minWidth_, tw) : 1.0F) + paddingTop_ +
                 paddingBottom_;
    }
    if (needWidth) {
        // std::clamp needs its lower bound not to exceed the upper one, so the minimum wins over a
        // smaller maximum: minimum 50 and maximum 30 give 50.
        width = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
    }
    if (needHeight) {
        height = std::clamp(height, minHeight_, std::max(minHeight_, maxHeight_));
    }
    return saveMeasurements(width, height);
}

void CustomImageLoader::layout()
{
    if (!image_ || !shown_) {
        setClipRect(std::nullopt);
        return;
    }
    // Padding larger than the control leaves an empty box, not a negative one.
    const float boxW = std::max(0.0F, actualWidth() - paddingLeft_ - paddingRight_);
    const float boxH = std::max(0.0F, actualHeight() - paddingTop_ - paddingBottom_);
    const float picW = shownWidth_ * textureScale_;
    const float picH = shownHeight_ * textureScale_;
    float x = paddingLeft_;
    float y = paddingTop_;
    float w = picW;
    float h = picH;
    bool clip = false;
    if (scaleContent_ && maintainAspectRatio_) {
        float sx = picW > 0 ? boxW / picW : 1;
        float sy = picH > 0 ? boxH / picH : 1;
        // For a 200x100 picture in a 100x100 box, sx is 0.5 and sy is 1. "showAll" takes 0.5 and
        // centres 100x50 at y = 25; "noBorder" takes 1 and centres 200x100 at x = -50, cut by the
        // clip; "none" keeps the picture's size. Any other mode, "exactFit" among them, keeps both
        // factors and fills the box.
        if (scaleMode_ == "showAll") {
            sx = sy = std::min(sx, sy);
        } else if (scaleMode_ == "noBorder") {
            sx = sy = std::max(sx, sy);
        } else if (scaleMode_ == "none") {
            sx = sy = 1;
        }
        w = picW * sx;
        h = picH * sy;
        x += (boxW - w) / 2;
        y += (boxH - h) / 2;
        clip = scaleMode_ != "showAll";
    } else if (scaleContent_) {
        w = boxW;
        h = boxH;
    } else {
        // Alignment counts only for unscaled content; the scaled modes centre or fill. With width
        // 100, right padding 10 and a picture 40 wide, "right" gives x = 50. Values not tested
        // here leave the picture at the left or top padding.
        if (horizontalAlign_ == HORIZONTAL_ALIGN_RIGHT) {
            x = actualWidth() - paddingRight_ - w;
        } else if (horizontalAlign_ == HORIZONTAL_ALIGN_CENTER) {
            x += (boxW - w) / 2;
        }
        if (verticalAlign_ == VERTICAL_ALIGN_BOTTOM) {
            y = actualHeight() - paddingBottom_ - h;
        } else if (verticalAlign_ == VERTICAL_ALIGN_MIDDLE) {
            y += (boxH - h) / 2;
        }
        clip = w != actualWidth() || h != actualHeight();
    }
    image_->setPosition(x, y);
    // The factor is relative to the texture's own width, so textureScale_ is already part of it: a
    // texture 200 wide at scale 0.5, otherwise unscaled, has w = 100 and factor 0.5.
    image_->setScaleX(shownWidth_ > 0 ? w / shownWidth_ : 1);
    image_->setScaleY(shownHeight_ > 0 ? h / shownHeight_ : 1);
    // The clip covers the whole control and not the padded box, so an overflowing picture may
    // still show in the padding.
    setClipRect(clip
                    ? std::optional<engine::Rectangle>(engine::Rectangle{0, 0, actualWidth(), actualHeight()})
                    : std::nullopt);
}

void CustomImageLoader::addToTextureQueue()
{
    if (inQueue_) {
        return;
    }
    inQueue_ = true;
    // A control taken off the stage gives up its place, so that it does not hold up those behind
    // it.
    removedFromStage_ =
        addEventListener(REMOVED_FROM_STAGE, [this](engine::Event&) { removeFromTextureQueue(); });
    TextureQueue& queue = textureQueue();
    prev_ = queue.tail;
    next_ = nullptr;
    if (queue.tail) {
        queue.tail->next_ = this;
    }
    queue.tail = this;
    // Comes last because a duration of zero or less makes startWaiting() process and unlink this
    // control at once, which needs the links to be complete.
    if (!queue.head) {
        queue.head = this;
        startWaiting();
    }
}

void CustomImageLoader::startWaiting()
{
    counted_ = 0;
    if (textureQueueDuration_ <= 0) {
        processPendingTexture();
        return;
    }
    enterFrame_ = addEventListener(ENTER_FRAME, [this](engine::Event& event) {
        if (const auto* seconds = std::any_cast<double>(&event.data())) {
            counted_ += *seconds;
        }
        if (counted_ >= textureQueueDuration_) {
            enterFrame_.reset();
            processPendingTexture();
        }
    });
}

void CustomImageLoader::processPendingTexture()
{
    // The picture is moved out first, because replaceTexture() can send COMPLETE and a listener
    // may set a new source, which disposes whatever is still in pending_.
    if (auto pending = std::move(pending_)) {
        pending_.reset();
        replaceTexture(std::move(pending));
    }
    removeFromTextureQueue();
}

// Unlinks from any position and ends the wait, but leaves pending_ alone. Calling it outside the
// queue does nothing.
void CustomImageLoader::removeFromTextureQueue()
{
    if (!inQueue_) {
        return;
    }
    TextureQueue& queue = textureQueue();
    const bool wasHead = queue.head == this;
    if (prev_) {
        prev_->next_ = next_;
    }
    if (next_) {
        next_->prev_ = prev_;
    }
    if (queue.head == this) {
        queue.head = next_;
    }
    if (queue.tail == this) {
        queue.tail = prev_;
    }
    prev_ = next_ = nullptr;
    inQueue_ = false;
    counted_ = 0;
    enterFrame_.reset();
    removedFromStage_.reset();
    // Done only after this control is fully unlinked, since the new head may be processed at once
    // and change the queue again. With A, B, C queued, removing A starts B's count from zero,
    // while removing B leaves A's count running.
    if (wasHead && queue.head) {
        queue.head->startWaiting();
    }
}

// The token is taken now, so a source change or a dispose before the timer fires cancels the
// retry.
void CustomImageLoader::retryLater(std::function<void(CustomImageLoader&)> callback)
{
    const auto& setTimeout = services().setTimeout;
    if (!setTimeout) {
        throw engine::Error("CustomImageLoader: no timer installed");
    }
    setTimeout(
        [weak = std::weak_ptr<DisplayObject>(weak_from_this()), token = loadToken_,
         callback = std::move(callback)] {
            const auto alive = std::static_pointer_cast<CustomImageLoader>(weak.lock());
            if (alive && !alive->disposed() && alive->loadToken_ == token) {
                callback(*alive);
            }
        },
        1);
}

void CustomImageLoader::dispose()
{
    if (disposed()) {
        return;
    }
    restoring_ = false;
    ++loadToken_;
    nativeLoading_ = urlLoading_ = false;
    // If this control was the head, the next one starts its wait here. letGoTexture() then gives
    // back what was retained in the cache.
    removeFromTextureQueue();
    letGoTexture();
    disposePending();
    shown_.reset();
    image_.reset();
    restoredHandle_.reset();
    Component::dispose();
}

} // namespace vesk::common
