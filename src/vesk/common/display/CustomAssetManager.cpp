/*
 * Keeps named assets in one store per kind and loads queued ones in the background. loadQueue()
 * moves the queue into a Load object, which starts a limited number of elements; as each completes
 * it starts the next, and the last one leads on to the collected XML documents and then to
 * finish(). Atlas and font documents claim their page texture by name, which is why they wait
 * until the elements are done. Progress runs to 0.9 for elements and from there to 1.0 for XML. A
 * "cancel" event marks running loads, and their later steps check that mark and stop.
 */
#include "vesk/common/display/CustomAssetManager.hpp"

#include "vesk/common/display/CustomAssetManagerLoad.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TextureAtlas.hpp"
#include "engine/display/text/BitmapFont.hpp"
#include "engine/sound/AudioBackend.hpp"
#include "engine/sound/SoundChannel.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace vesk::common {
namespace {

// Orders names without regard to case. The cast matters because tolower is undefined for negative
// char values, which bytes outside ASCII can have.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Looks up without inserting; an unknown name gives an empty value, which is a null pointer or,
// for objects, an empty any.
template <typename Store>
typename Store::mapped_type findIn(const Store& store, const std::string& name)
{
    const auto it = store.find(name);
    return it == store.end() ? typename Store::mapped_type{} : it->second;
}

} // namespace

CustomAssetManager::CustomAssetManager(AssetServices services) : services_(std::move(services)) {}

CustomAssetManager::~CustomAssetManager() = default;

// Runs the callback from a timer so that long work is split up. Callers capture a plain this, so
// the weak pointer drops the call once the manager is gone. It works only if the manager is owned
// by a shared_ptr.
void CustomAssetManager::later(std::function<void()> callback)
{
    services_.setTimeout(
        [weak = weak_from_this(), callback = std::move(callback)] {
            if (weak.lock()) {
                callback();
            }
        },
        1.0);
}

void CustomAssetManager::log(const std::string& message) const
{
    if (verbose && services_.trace) {
        services_.trace("[CustomAssetManager] " + message);
    }
}

// Queues one asset and returns the name it was queued under. A given name is used as it stands, a
// path falls back to its full text and other kinds go through getName.
std::string CustomAssetManager::enqueueWithName(Asset asset, const std::optional<std::string>& name)
{
    std::string used;
    if (name) {
        used = *name;
    } else if (const auto* file = std::get_if<std::filesystem::path>(&asset)) {
        used = file->string();
    } else {
        used = getName(asset);
    }
    log("Enqueuing '" + used + "'");
    // The name was worked out beforehand because the asset is moved from here.
    queue_.push_back({used, std::move(asset)});
    return used;
}

// Accepts mixed lists: paths are expanded, strings are queued directly and a nested list is
// flattened by recursion. Other kinds are logged and skipped without an error.
void CustomAssetManager::enqueue(const std::vector<Asset>& assets)
{
    for (const Asset& asset : assets) {
        if (const auto* file = std::get_if<std::filesystem::path>(&asset)) {
            enqueueFile(*file);
        } else if (const auto* text = std::get_if<std::string>(&asset)) {
            enqueueWithName(*text);
        } else if (const auto* object = std::get_if<Object>(&asset);
                   object && object->type() == typeid(std::vector<Asset>)) {
            enqueue(std::any_cast<const std::vector<Asset>&>(*object));
        } else {
            const char* type =
                std::get_if<Object>(&asset) ? std::get<Object>(asset).type().name() : "unknown";
            log(std::string("Ignoring unsupported asset type: ") + type);
        }
    }
}

// Walks a path recursively and queues the files it finds. A missing path is logged and passed
// over.
void CustomAssetManager::enqueueFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        log("File or directory not found: '" + file.string() + "'");
        return;
    }
    // Names starting with a dot are skipped; for a directory this leaves out its whole content.
    if (file.filename().string().starts_with(".")) {
        return;
    }
    if (std::filesystem::is_directory(file, error)) {
        std::vector<std::filesystem::path> listing;
        for (const auto& entry : std::filesystem::directory_iterator(file, error)) {
            listing.push_back(entry.path());
        }
        // Directory iteration has no defined order, so sorting keeps the queue the same from run
        // to run.
        std::sort(listing.begin(), listing.end());
        for (const auto& entry : listing) {
            enqueueFile(entry);
        }
        return;
    }
    enqueueWithName(file);
}

// Returns null when the name is unknown or there is no audio backend, so callers must check the
// channel.
std::shared_ptr<engine::SoundChannel>
CustomAssetManager::playSound(const std::string& name, double startTime, int loops,
                              const engine::SoundTransform& transform) const
{
    const SoundPtr sound = getSound(name);
    if (!sound || !services_.audio) {
        return nullptr;
    }
    return services_.audio->play(sound, startTime, loops, transform);
}

// Takes over the present queue as one load; assets queued afterwards wait for the next call. An
// empty queue reports 1.0 at once, before this returns.
void CustomAssetManager::loadQueue(Progress onProgress)
{
    if (!onProgress) {
        throw engine::ArgumentError("Argument 'onProgress' must not be null");
    }
    if (queue_.empty()) {
        onProgress(1.0);
        return;
    }
    auto load = std::make_shared<Load>();
    load->entries = std::move(queue_);
    // A moved-from vector has no guaranteed content, so it is cleared to be ready for new entries.
    queue_.clear();
    load->slots.assign(load->entries.size(), 0.0);
    load->unfinished = load->entries.size();
    load->onProgress = std::move(onProgress);
    ++loadingQueues_;
    // The load holds the listener's handle, so the closure holds the load weakly; a strong pointer
    // would let the two keep each other alive. Testing canceled makes sure loadingQueues_ drops
    // once per load.
    load->cancelHandle = addEventListener("cancel", [this, weak = std::weak_ptr<Load>(load)](engine::Event&) {
        if (const auto load = weak.lock(); load && !load->canceled) {
            load->canceled = true;
            load->cancelHandle.reset();
            --loadingQueues_;
        }
    });
    // At least one element starts even if numConnections is 0 or less, and no more than there are
    // entries.
    const std::size_t first =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, numConnections)), load->entries.size());
    // Set before the first start, because an element that completes at once already takes its
    // successor from nextIndex. With 3 connections and 10 entries, 0 to 2 start here and the first
    // to complete starts 3.
    load->nextIndex = first;
    // Progress callbacks can cancel the load while this loop runs, hence the test on each turn.
    for (std::size_t i = 0; i < first && !load->canceled; ++i) {
        startElement(load, i);
    }
}

// Averages the slots and scales the result to 0.9, leaving the rest for XML. With one of two
// elements complete and the other half loaded, (1.0 + 0.4) / 2 * 0.9 = 0.63.
void CustomAssetManager::report(const Load& load) const
{
    double sum = 0.0;
    for (const double slot : load.slots) {
        sum += slot;
    }
    load.onProgress(sum / static_cast<double>(load.slots.size()) * 0.9);
}

void CustomAssetManager::elementProgress(const std::shared_ptr<Load>& load, std::size_t index,
                                         double fraction)
{
    if (load->canceled) {
        return;
    }
    // Loading fills at most 0.8 of a slot for fractions up to 1. The remainder stands for
    // completion, and 1.0 is the mark that elementComplete tests.
    load->slots[index] = fraction * 0.8;
    report(*load);
}

// Completes a slot, then starts the next entry or, after the last one, the XML stage. A repeated
// call for the same index is ignored, which keeps unfinished from being lowered twice.
void CustomAssetManager::elementComplete(const std::shared_ptr<Load>& load, std::size_t index)
{
    if (load->canceled || load->slots[index] >= 1.0) {
        return;
    }
    load->slots[index] = 1.0;
    --load->unfinished;
    report(*load);
    // The progress callback may have purged the queue, so the mark is read again before more work
    // starts.
    if (load->canceled) {
        return;
    }
    if (load->unfinished > 0) {
        if (load->nextIndex < load->entries.size()) {
            startElement(load, load->nextIndex++);
        }
        return;
    }
    // Puts atlases ahead of the other documents while keeping the order within both groups.
    std::stable_partition(load->xmls.begin(), load->xmls.end(), [](const XmlPtr& document) {
        return std::string_view(document->document_element().name()) == "TextureAtlas";
    });
    later([this, load] { xmlStep(load, 0); });
}

// Processes one document per timer call and passes itself the next index; past the end it hands
// over to finish().
void CustomAssetManager::xmlStep(const std::shared_ptr<Load>& load, std::size_t step)
{
    if (load->canceled) {
        return;
    }
    const std::size_t count = load->xmls.size();
    if (step >= count) {
        later([this, load] { finish(load); });
        return;
    }
    // Moved out of the list so that the document can be freed after this step unless it is kept as
    // an asset.
    const XmlPtr document = std::move(load->xmls[step]);
    // Scheduled before the processing, so an exception from this document does not break the
    // chain.
    later([this, load, step] { xmlStep(load, step + 1); });
    processXmlDocument(document);
    // Dividing by count + 1 stops short of 1.0, which is left to finish(). A single document
    // reports 0.95.
    load->onProgress(0.9 + 0.1 * static_cast<double>(step + 1) / static_cast<double>(count + 1));
}

void CustomAssetManager::finish(const std::shared_ptr<Load>& load)
{
    if (load->canceled) {
        return;
    }
    // The bookkeeping comes before the last callback, so a caller that starts another load from it
    // finds this one already closed. Setting canceled marks the load as ended, and later calls for
    // it return early.
    load->cancelHandle.reset();
    --loadingQueues_;
    load->canceled = true;
    load->onProgress(1.0);
}

// Turns a document into an atlas or a bitmap font. A root other than TextureAtlas is read as a
// font, whose first page names the picture. The matching texture must already be in textures_,
// otherwise the document is logged and dropped.
void CustomAssetManager::processXmlDocument(const XmlPtr& document)
{
    const pugi::xml_node root = document->document_element();
    const bool atlas = std::string_view(root.name()) == "TextureAtlas";
    const std::string file = atlas ? root.attribute("imagePath").as_string()
                                   : root.child("pages").child("page").attribute("file").as_string();
    std::string name;
    // getName rejects some file values with ArgumentError; the raw text then serves as the name.
    try {
        name = getName(Asset{file});
    } catch (const engine::ArgumentError&) {
        name = file;
    }
    const TexturePtr texture = textures_.contains(name) ? textures_.at(name) : nullptr;
    if (!texture) {
        log(atlas ? "Cannot create atlas: texture '" + name + "' is missing."
                  : "Cannot create bitmap font: texture '" + name + "' is missing.");
        return;
    }
    if (atlas) {
        addTextureAtlas(name, std::make_shared<engine::TextureAtlas>(texture, *document));
        // The sheet leaves the texture store but lives on through the atlas, which was built from
        // it. Lookups for its parts now go through atlases_.
        removeTexture(name, false);
        if (keepAtlasXmls) {
            addXml(name, document);
        }
        return;
    }
    log("Adding bitmap font '" + name + "'");
    // The page's pixel size is passed along from the root texture.
    auto font = std::make_shared<const engine::BitmapFont>(
        engine::BitmapFont::read(*document, texture->root().pixelWidth(), texture->root().pixelHeight()));
    if (services_.registerBitmapFont) {
        services_.registerBitmapFont(name, std::move(font), texture);
    }
    removeTexture(name, false);
    if (keepFontXmls) {
        addXml(name, document);
    }
}

// Drops waiting assets and cancels running loads through the listener that loadQueue() installed.
// Assets already added stay in their stores.
void CustomAssetManager::purgeQueue()
{
    queue_.clear();
    dispatchEventWith("cancel");
}

// Cancels first so that running loads add nothing more through their later steps, then empties the
// contents and finally the stores.
void CustomAssetManager::purge()
{
    log("Purging all assets, emptying queue");
    purgeQueue();
    dispose();
    textures_.clear();
    atlases_.clear();
    sounds_.clear();
    xmls_.clear();
    objects_.clear();
    bytes_.clear();
    bgra_.clear();
}

// Empties XML, byte and BGRA contents in place, so other holders of these shared pointers see them
// emptied too. The entries themselves stay until purge() clears the maps.
void CustomAssetManager::dispose()
{
    for (auto& [name, xml] : xmls_) {
        if (xml) {
            xml->reset();
        }
    }
    for (auto& [name, bytes] : bytes_) {
        if (bytes) {
            bytes->clear();
        }
    }
    for (auto& [name, data] : bgra_) {
        if (data) {
            data->dispose();
        }
    }
}

// A standalone texture wins over an atlas part of the same name; among atlases the first match is
// returned. An unknown name gives null.
CustomAssetManager::TexturePtr CustomAssetManager::getTexture(const std::string& name) const
{
    if (const auto it = textures_.find(name); it != textures_.end()) {
        return it->second;
    }
    for (const auto& [atlasName, atlas] : atlases_) {
        if (auto texture = atlas->texture(name)) {
            return texture;
        }
    }
    return nullptr;
}

// Appends to the given list in the order of the sorted names.
std::vector<CustomAssetManager::TexturePtr>
CustomAssetManager::getTextures(const std::string& prefix, std::vector<TexturePtr> result) const
{
    for (const auto& name : getTextureNames(prefix)) {
        result.push_back(getTexture(name));
    }
    return result;
}

// A name found both on its own and in an atlas is listed twice. The sort also covers names passed
// in through result, and names that differ only in case keep their order.
std::vector<std::string> CustomAssetManager::getTextureNames(const std::string& prefix,
                                                             std::vector<std::string> result) const
{
    for (const auto& [name, texture] : textures_) {
        if (name.starts_with(prefix)) {
            result.push_back(name);
        }
    }
    for (const auto& [atlasName, atlas] : atlases_) {
        for (auto& name : atlas->names(prefix)) {
            result.push_back(std::move(name));
        }
    }
    std::stable_sort(result.begin(), result.end(), lessIgnoringCase);
    return result;
}

CustomAssetManager::AtlasPtr CustomAssetManager::getTextureAtlas(const std::string& name) const
{
    return findIn(atlases_, name);
}
CustomAssetManager::SoundPtr CustomAssetManager::getSound(const std::string& name) const
{
    return findIn(sounds_, name);
}
CustomAssetManager::XmlPtr CustomAssetManager::getXml(const std::string& name) const
{
    return findIn(xmls_, name);
}
CustomAssetManager::Object CustomAssetManager::getObject(const std::string& name) const
{
    return findIn(objects_, name);
}
CustomAssetManager::BytesPtr CustomAssetManager::getByteArray(const std::string& name) const
{
    return findIn(bytes_, name);
}
CustomAssetManager::BgraPtr CustomAssetManager::getBGRAData(const std::string& name) const
{
    return findIn(bgra_, name);
}

namespace {

// Shared by the add methods: logs, warns when a name is taken and stores the new value. onReplace
// sees the old value while it is still in the store, which is the moment to empty it.
template <typename Store, typename Value, typename OnReplace>
void addTo(Store& store, const std::string& name, Value value,
           const std::function<void(const std::string&)>& log, const std::string& kind,
           const std::string& replaced, OnReplace onReplace)
{
    log("Adding " + kind + " '" + name + "'");
    if (const auto it = store.find(name); it != store.end()) {
        log("Warning: name was already in use; the previous " + replaced + " will be replaced.");
        onReplace(it->second);
    }
    store[name] = std::move(value);
}

void none(const auto& /*previous*/) {}

} // namespace

void CustomAssetManager::addTexture(const std::string& name, TexturePtr texture)
{
    addTo(
        textures_, name, std::move(texture), [this](const std::string& m) { log(m); }, "texture", "texture",
        none<TexturePtr>);
}
void CustomAssetManager::addTextureAtlas(const std::string& name, AtlasPtr atlas)
{
    addTo(
        atlases_, name, std::move(atlas), [this](const std::string& m) { log(m); }, "texture atlas", "atlas",
        none<AtlasPtr>);
}
void CustomAssetManager::addSound(const std::string& name, SoundPtr sound)
{
    addTo(
        sounds_, name, std::move(sound), [this](const std::string& m) { log(m); }, "sound", "sound",
        none<SoundPtr>);
}
// A replaced document is emptied, not just dropped, so code still holding it is left with an empty
// one.
void CustomAssetManager::addXml(const std::string& name, XmlPtr xml)
{
    addTo(
        xmls_, name, std::move(xml), [this](const std::string& m) { log(m); }, "XML", "XML",
        [](const XmlPtr& previous) {
            if (previous) {
                previous->reset();
            }
        });
}
void CustomAssetManager::addObject(const std::string& name, Object object)
{
    addTo(
        objects_, name, std::move(object), [this](const std::string& m) { log(m); }, "object", "object",
        none<Object>);
}
// A replaced array is cleared in place, which other holders of it will notice.
void CustomAssetManager::addByteArray(const std::string& name, BytesPtr bytes)
{
    addTo(
        bytes_, name, std::move(bytes), [this](const std::string& m) { log(m); }, "byte array", "byte array",
        [](const BytesPtr& previous) {
            if (previous) {
                previous->clear();
            }
        });
}
void CustomAssetManager::addBGRAData(const std::string& name, BgraPtr data)
{
    addTo(
        bgra_, name, std::move(data), [this](const std::string& m) { log(m); }, "BGRA data", "object",
        none<BgraPtr>);
}

// Drops the store's reference; the texture lives on while an atlas, font or caller still holds it.
// The second argument has no effect here.
void CustomAssetManager::removeTexture(const std::string& name, bool /*dispose*/)
{
    log("Removing texture '" + name + "'");
    textures_.erase(name);
}
void CustomAssetManager::removeTextureAtlas(const std::string& name, bool /*dispose*/)
{
    log("Removing texture atlas '" + name + "'");
    atlases_.erase(name);
}
// With dispose set the document is emptied for everyone who shares it; without it the store merely
// lets go. An unknown name is logged and otherwise ignored.
void CustomAssetManager::removeXml(const std::string& name, bool dispose)
{
    log("Removing xml '" + name + "'");
    if (const auto it = xmls_.find(name); it != xmls_.end()) {
        if (dispose && it->second) {
            it->second->reset();
        }
        xmls_.erase(it);
    }
}
void CustomAssetManager::removeByteArray(const std::string& name, bool dispose)
{
    log("Removing byte array '" + name + "'");
    if (const auto it = bytes_.find(name); it != bytes_.end()) {
        if (dispose && it->second) {
            it->second->clear();
        }
        bytes_.erase(it);
    }
}
// Pass false for dispose when the data is still in use elsewhere, since disposing reaches the
// shared object itself.
void CustomAssetManager::removeBGRAData(const std::string& name, bool dispose)
{
    log("Removing BGRA data '" + name + "'");
    if (const auto it = bgra_.find(name); it != bgra_.end()) {
        if (dispose && it->second) {
            it->second->dispose();
        }
        bgra_.erase(it);
    }
}
void CustomAssetManager::removeSound(const std::string& name)
{
    log("Removing sound '" + name + "'");
    sounds_.erase(name);
}
void CustomAssetManager::removeObject(const std::string& name)
{
    log("Removing object '" + name + "'");
    objects_.erase(name);
}

} // namespace vesk::common
