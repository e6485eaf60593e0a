/*
 * Turns one queued asset into a stored one: startElement picks up the entry, loadRawAsset fetches
 * it by address or native path, and process stores the resulting Raw by its kind. Bytes are sorted
 * by content rather than by extension, and pictures become textures, uploaded at once or
 * asynchronously. Failed loads and uploads complete their element with nothing stored, so the
 * queue can go on, and errors are thrown only after that. Callbacks hold the manager weakly
 * because they can arrive after it is gone. The same raw loaders serve again when a texture must
 * be refilled after a context loss, with two counters deciding when restoring is over.
 */
#include "vesk/common/display/CustomAssetManager.hpp"
#include "vesk/common/display/CustomAssetManagerLoad.hpp"

#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "vesk/common/display/TextureUploadError.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Texture.hpp"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <array>

namespace vesk::common {
namespace {

constexpr std::array<const char*, 6> kCompressedExtensions = {"xmlz",  "fntz", "ssaez",
                                                              "sscez", "pexz", "txtz"};

// Picks how the native loader treats a file. loadNative relies on this choice: for the RQZ and
// JPEG types it takes the result as a finished picture with width, height and scale. "png" and
// "mp3" fall through to RAW and are decoded by loadNative itself.
int nativeType(const std::string& extension)
{
    if (extension == "rqz") {
        return io::NativeConstants::FILE_TYPE_RQZ;
    }
    if (extension == "jpg") {
        return io::NativeConstants::FILE_TYPE_JPEG;
    }
    for (const char* compressed : kCompressedExtensions) {
        if (extension == compressed) {
            return io::NativeConstants::FILE_TYPE_COMPRESSED;
        }
    }
    return io::NativeConstants::FILE_TYPE_RAW;
}

// Looks for the dot only in the base name, so a dot in a folder does not count: "a.b/file" gives
// "", and "a/b.tar.gz" gives "gz". The letter case is kept.
std::string fileExtension(const std::string& path)
{
    const std::string base = utils::StringUtil::basename(path);
    const auto dot = base.rfind('.');
    return dot == std::string::npos ? std::string{} : base.substr(dot + 1);
}

// The first byte after a byte-order mark and the blanks 0, 10, 13 and 32; 0 when there is none.
// The error id of an asynchronous upload that is done again synchronously.
constexpr int kUploadRetryId = 3790;

// Texts that name an address rather than a packaged file.
bool isAddress(const std::string& text)
{
    // The app and file prefixes are tested on their own because they may come without "//". A path
    // such as "C:/x.png" has only ":/" and so stays a file path.
    return text.starts_with("app:") || text.starts_with("app-storage:") || text.starts_with("file:") ||
           text.find("://") != std::string::npos;
}

// The extension that a "Content-Type" of audio or images gives: the part after its last "/".
std::string typeFromContent(const std::string& contentType)
{
    if (contentType.find("audio/") == std::string::npos && contentType.find("image/") == std::string::npos) {
        return {};
    }
    std::string type = contentType.substr(contentType.rfind('/') + 1);
    // Cuts off parameters: "audio/mpeg; q=1" becomes "mpeg; q=1" and then "mpeg". Without a
    // semicolon find gives npos, and substr keeps the whole text.
    return type.substr(0, type.find(';'));
}

// Lets processBytes tell JSON and XML from other data without decoding the text. An empty or
// all-blank buffer gives 0, which matches neither.
char firstSignificant(const native::Bytes& bytes)
{
    std::size_t at = 0;
    const auto begins = [&](std::initializer_list<std::uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    // The four-byte marks are tested before the two-byte ones because FF FE 00 00 also begins with
    // FF FE.
    if (begins({0x00, 0x00, 0xFE, 0xFF}) || begins({0xFF, 0xFE, 0x00, 0x00})) {
        at = 4;
    } else if (begins({0xEF, 0xBB, 0xBF})) {
        at = 3;
    } else if (begins({0xFE, 0xFF}) || begins({0xFF, 0xFE})) {
        at = 2;
    }
    // Skipping zero bytes makes wide encodings work too: for FE FF 00 7B the mark sets the
    // position to 2, the 00 is passed over, and 7B is returned as '{'.
    while (at < bytes.size() && (bytes[at] == 0 || bytes[at] == 10 || bytes[at] == 13 || bytes[at] == 32)) {
        ++at;
    }
    return at < bytes.size() ? static_cast<char>(bytes[at]) : '\0';
}

// The view borrows the buffer, so the bytes must outlive it. Only the UTF-8 mark is cut off; other
// marks stay in the text handed to the parser.
std::string_view textOf(const native::Bytes& bytes)
{
    std::size_t skip = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
    }
    return {reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip};
}

} // namespace

void CustomAssetManager::startElement(const std::shared_ptr<Load>& load, std::size_t index)
{
    auto element = std::make_shared<Element>();
    element->load = load;
    element->index = index;
    element->name = load->entries[index].name;
    element->asset = load->entries[index].asset;
    // A ready object needs no loading and goes through process at once, so its element can be
    // complete before this call returns.
    if (const auto* object = std::get_if<Object>(&element->asset)) {
        auto raw = std::make_shared<Raw>();
        raw->kind = Raw::Kind::Object;
        raw->object = *object;
        process(element, std::move(raw));
        return;
    }
    try {
        loadRawAsset(element->asset,
                     [this, element](std::shared_ptr<Raw> raw) { process(element, std::move(raw)); });
    } catch (const std::exception&) {
        // Raised from a timer so that the start of the other elements goes on.
        later([error = std::current_exception()] { std::rethrow_exception(error); });
    }
}

// Expects a file or a text. For an Object it returns without calling done, which is why
// startElement handles those before coming here.
void CustomAssetManager::loadRawAsset(const Asset& asset, RawDone done)
{
    std::string path;
    if (const auto* file = std::get_if<std::filesystem::path>(&asset)) {
        path = file->string();
    } else if (const auto* text = std::get_if<std::string>(&asset)) {
        if (isAddress(*text)) {
            loadUrl(*text, std::move(done));
            return;
        }
        // Without a resolver a relative text names a packaged file; it is never a network address.
        path = utils::AssetUtil::resolveNativePkgFile(*text);
    } else {
        return;
    }
    loadNative(path, std::move(done));
}

void CustomAssetManager::loadUrl(const std::string& url, RawDone done)
{
    const std::string named = getExtension(url);
    // Shared by the real loader and by the missing-loader case below, so both report failure the
    // same way: log, event, then done with null.
    const auto finish = [weak = weak_from_this(), url, named, done](UrlLoadResult result) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!result.bytes) {
            self->log(std::string(result.securityError ? "security error: " : "IO error: ") + result.error);
            self->dispatchEventWith(result.securityError ? "securityError" : "ioError", false, url);
            done(nullptr);
            return;
        }
        // An extension in the address wins over the content type. Lower-casing makes "MP3" and
        // "mp3" take the same branch; anything unrecognised stays plain bytes.
        std::string extension = named.empty() ? typeFromContent(result.contentType) : named;
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        auto raw = std::make_shared<Raw>();
        if (extension == "mpeg" || extension == "mp3") {
            raw->kind = Raw::Kind::Sound;
            raw->sound = self->services_.decodeSound(*result.bytes, url);
        } else if (extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "gif") {
            try {
                raw->picture = self->services_.decodePng(*result.bytes);
                raw->picture.scale = self->defaultOptions_.scale;
                raw->kind = Raw::Kind::Picture;
            } catch (const std::exception& e) {
                self->log(std::string("IO error: ") + e.what());
                self->dispatchEventWith("ioError", false, url);
                // A null result tells process to complete the element without storing anything.
                raw = nullptr;
            }
        } else {
            raw->bytes = std::move(*result.bytes);
        }
        done(std::move(raw));
    };
    if (!services_.loadUrl) {
        finish({std::nullopt, {}, false, "no address loader"});
        return;
    }
    services_.loadUrl(url, finish);
}

void CustomAssetManager::loadNative(const std::string& path, RawDone done)
{
    const std::string extension = fileExtension(path);
    if (extension == "gif") {
        // The element is completed before the throw; startElement then catches the error and
        // raises it again from a timer.
        done(nullptr);
        throw engine::Error("Unsupported file type: " + path);
    }
    const int type = nativeType(extension);
    std::weak_ptr<CustomAssetManager> weak = weak_from_this();
    // The callback owns copies of the path, extension, type and done, since the load may outlive
    // this call. When the manager is gone it leaves without calling done, whose captured manager
    // pointer would dangle.
    services_.loader->load(path, type, [weak, path, extension, type, done](RawLoadResult&& result) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (result.refused || result.errorNumber != 0) {
            self->log(result.refused ? "IO error: " + path
                                     : "IO error(" + std::to_string(result.errorNumber) + "): " + path);
            self->dispatchEventWith("ioError", false, path);
            // done has to run before the throw, or the element would never complete and the queue
            // would wait for it.
            done(nullptr);
            throw engine::Error("File load error: " + utils::StringUtil::basename(path));
        }
        // The data is moved into the asynchronous decoder, so this branch must return and leave
        // done to the decoder's callback. Without such a decoder the sound is decoded on the spot
        // further down.
        if (extension == "mp3" && self->services_.decodeSoundAsync) {
            self->services_.decodeSoundAsync(std::move(result.data), path,
                                             [weak, done](std::shared_ptr<engine::Sound> sound) {
                                                 if (weak.expired()) {
                                                     return;
                                                 }
                                                 auto raw = std::make_shared<Raw>();
                                                 raw->kind = Raw::Kind::Sound;
                                                 raw->sound = std::move(sound);
                                                 done(std::move(raw));
                                             });
            return;
        }
        auto raw = std::make_shared<Raw>();
        // These two types carry their own size and scale from the loader, whereas a PNG decoded
        // below takes the manager's default scale.
        if (type == io::NativeConstants::FILE_TYPE_RQZ || type == io::NativeConstants::FILE_TYPE_JPEG) {
            raw->kind = Raw::Kind::Picture;
            raw->picture = {std::move(result.data), result.width, result.height, result.scale};
        } else if (extension == "mp3") {
            raw->kind = Raw::Kind::Sound;
            raw->sound = self->services_.decodeSound(result.data, path);
        } else if (extension == "png") {
            try {
                raw->picture = self->services_.decodePng(result.data);
                raw->picture.scale = self->defaultOptions_.scale;
                raw->kind = Raw::Kind::Picture;
            } catch (const std::exception& e) {
                self->log(std::string("IO error: ") + e.what());
                self->dispatchEventWith("ioError", false, path);
                raw = nullptr;
            }
        } else {
            raw->bytes = std::move(result.data);
        }
        done(std::move(raw));
    });
}

void CustomAssetManager::process(const std::shared_ptr<Element>& element, std::shared_ptr<Raw> raw)
{
    const auto& load = element->load;
    // A result that arrives after a cancel is dropped without storing or completing anything.
    if (load->canceled) {
        return;
    }
    const auto complete = [this, element] { elementComplete(element->load, element->index); };
    if (!raw) {
        complete();
        return;
    }
    switch (raw->kind) {
    case Raw::Kind::Sound:
        addSound(element->name, raw->sound);
        complete();
        return;
    case Raw::Kind::Object:
        addObject(element->name, raw->object);
        complete();
        return;
    case Raw::Kind::Bytes:
        processBytes(element, std::move(raw->bytes));
        return;
    case Raw::Kind::Picture:
        break;
    }
    // Textures cannot be made while the context is lost, so the whole step is repeated from a
    // timer. The picture stays alive in raw, and each round checks again for a cancel.
    if (services_.contextLost && services_.contextLost()) {
        log("Context lost while processing assets, retrying ...");
        later([this, element, raw] { process(element, raw); });
        return;
    }
    makeBgraTexture(element, raw);
}

void CustomAssetManager::processBytes(const std::shared_ptr<Element>& element, native::Bytes bytes)
{
    const auto complete = [this, element] { elementComplete(element->load, element->index); };
    const char first = firstSignificant(bytes);
    if (first == '{' || first == '[') {
        // The false argument turns parser exceptions off, so a syntax error comes back as a
        // discarded value. It is logged and dispatched, and the element still completes.
        auto parsed = nlohmann::json::parse(textOf(bytes), nullptr, false);
        if (parsed.is_discarded()) {
            log("Could not parse JSON: syntax error");
            dispatchEventWith("parseError", false, element->name);
        } else {
            addObject(element->name, std::make_shared<nlohmann::json>(std::move(parsed)));
        }
        complete();
        return;
    }
    if (first == '<') {
        auto document = std::make_shared<pugi::xml_document>();
        const std::string_view text = textOf(bytes);
        // load_buffer makes its own copy of the text, so the document stays valid after bytes is
        // released.
        const auto parsed = document->load_buffer(text.data(), text.size());
        if (!parsed) {
            log(std::string("Could not parse XML: ") + parsed.description());
            dispatchEventWith("parseError", false, element->name);
        } else {
            const std::string_view root = document->document_element().name();
            // Atlas and font documents are collected in the load instead of being stored, to be
            // handled after the elements; other roots go straight into the XML store under the
            // element's name.
            if (root == "TextureAtlas" || root == "font") {
                element->load->xmls.push_back(std::move(document));
            } else {
                addXml(element->name, std::move(document));
            }
        }
        complete();
        return;
    }
    // Whatever is neither JSON nor XML ends here, an empty file included, which is stored as an
    // empty array.
    addByteArray(element->name, std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
    complete();
}

void CustomAssetManager::bindRestore(const TexturePtr& texture, const std::shared_ptr<Element>& element)
{
    // The texture is captured weakly because it holds this callback itself; a shared pointer would
    // form a cycle and keep it alive forever. Asset and name are copied instead of the element,
    // which would keep the whole load in memory.
    texture->setRestoreCallback([weak = weak_from_this(), texture = std::weak_ptr<engine::Texture>(texture),
                                 asset = element->asset, name = element->name] {
        if (const auto self = weak.lock()) {
            self->restoreBgra(texture, asset, name);
        }
    });
}

void CustomAssetManager::makeBgraTextureAsync(const std::shared_ptr<Element>& element,
                                              const std::shared_ptr<Raw>& raw)
{
    TexturePtr texture;
    try {
        texture = services_.createTexture(raw->picture);
    } catch (const std::exception& e) {
        raw->picture.dispose();
        elementComplete(element->load, element->index);
        throw engine::Error("Can't load file: " + element->name + ": " + e.what());
    }
    bindRestore(texture, element);
    // The callback keeps raw and texture alive until the upload reports back, as both are passed
    // to the uploader by reference.
    services_.uploadTextureAsync(*texture, raw->picture,
                                 [weak = weak_from_this(), element, raw, texture](int id) {
                                     if (const auto self = weak.lock()) {
                                         self->asyncUploaded(element, raw, texture, id);
                                     }
                                 });
}

void CustomAssetManager::asyncUploaded(const std::shared_ptr<Element>& element,
                                       const std::shared_ptr<Raw>& raw, const TexturePtr& texture,
                                       int errorId)
{
    // On the retry id the upload is repeated synchronously. Success sets errorId to 0 and the
    // texture is stored below; another failure leaves it at 3790, which is then thrown. If the
    // context is lost, the method returns before the picture is disposed, because process needs it
    // for the new attempt.
    if (errorId == kUploadRetryId) {
        log("CustomAssetManager #3790 Texture upload retry");
        if (services_.contextLost && services_.contextLost()) {
            // A fresh attempt with a new texture once the context is back.
            later([this, element, raw] { process(element, raw); });
            return;
        }
        try {
            services_.uploadTexture(*texture, raw->picture);
            errorId = 0;
        } catch (const std::exception& e) {
            log(std::string("Texture upload failed: ") + e.what());
        }
    }
    raw->picture.dispose();
    if (errorId == 0) {
        addTexture(element->name, texture);
        elementComplete(element->load, element->index);
        return;
    }
    // Completed with nothing stored, so that the queue still ends.
    elementComplete(element->load, element->index);
    throw TextureUploadError(errorId);
}

void CustomAssetManager::makeBgraTexture(const std::shared_ptr<Element>& element,
                                         const std::shared_ptr<Raw>& raw)
{
    // The asynchronous way needs the switch and both services; if one is absent or the switch is
    // off, makeTexture does creation and upload in one call.
    if (services_.asyncTextureEnabled && services_.asyncTextureEnabled() && services_.createTexture &&
        services_.uploadTextureAsync) {
        makeBgraTextureAsync(element, raw);
        return;
    }
    TexturePtr texture;
    std::string failure;
    try {
        texture = services_.makeTexture(raw->picture);
    } catch (const std::exception& e) {
        // The message is kept rather than thrown here, so that the picture is disposed and the
        // element completed first.
        failure = e.what();
    }
    raw->picture.dispose();
    if (texture) {
        bindRestore(texture, element);
        addTexture(element->name, std::move(texture));
    }
    elementComplete(element->load, element->index);
    if (!failure.empty()) {
        throw engine::Error("Can't load file: " + element->name + ": " + failure);
    }
}

// Loads the asset again from its source, since the picture was disposed after the first upload.
// The loss is counted before loading starts, so textureRestored compares against a total that
// includes this texture.
void CustomAssetManager::restoreBgra(const std::weak_ptr<engine::Texture>& texture, const Asset& asset,
                                     const std::string& name)
{
    ++lostTextures_;
    loadRawAsset(asset, [this, texture, name](std::shared_ptr<Raw> raw) {
        if (!raw || raw->kind != Raw::Kind::Picture) {
            throw engine::Error("Restore loadRawAsset failed for " + name);
        }
        uploadRestored(texture, name, std::move(raw));
    });
}

void CustomAssetManager::uploadRestored(const std::weak_ptr<engine::Texture>& texture,
                                        const std::string& name, const std::shared_ptr<Raw>& raw)
{
    if (services_.contextLost && services_.contextLost()) {
        later([this, texture, name, raw] { uploadRestored(texture, name, raw); });
        return;
    }
    // The texture may have been released while its picture was loading. Then nothing is uploaded,
    // but it still counts as restored, as does a failed upload, so that the two totals can meet.
    if (const auto target = texture.lock()) {
        try {
            services_.uploadTexture(*target, raw->picture);
        } catch (const std::exception& e) {
            log("Texture restoration failed for '" + name + "': " + e.what());
        }
    }
    raw->picture.dispose();
    textureRestored();
}

void CustomAssetManager::textureRestored()
{
    ++restoredTextures_;
    // Both counters are running totals. With three losses counted, the first and second restore
    // give 1 and 2 and stay silent; the third makes 3 equal 3 and sends the event.
    if (restoredTextures_ == lostTextures_) {
        dispatchEventWith("texturesRestored");
    }
}

} // namespace vesk::common
