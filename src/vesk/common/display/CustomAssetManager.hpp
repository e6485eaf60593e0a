#pragma once
// The asset manager inside each layer of the asset store: seven named stores, the naming rule, a
// queue loaded with at most three files in flight, the element loader over the native file
// loader, the deferred atlas and font documents, and the restore of textures after a GPU context
// loss. Dispatches "cancel", "ioError", "securityError", "parseError" and "texturesRestored".

#include "vesk/common/display/AssetServices.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/display/TextureOptions.hpp"
#include "engine/sound/SoundTransform.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class SoundChannel;
} // namespace vesk::engine

namespace vesk::common {

class CustomAssetManager : public engine::EventDispatcher,
                           public std::enable_shared_from_this<CustomAssetManager> {
public:
    using TexturePtr = utils::IAssetManager::TexturePtr;
    using AtlasPtr = utils::IAssetManager::AtlasPtr;
    using SoundPtr = utils::IAssetManager::SoundPtr;
    using XmlPtr = utils::IAssetManager::XmlPtr;
    using BytesPtr = utils::IAssetManager::BytesPtr;
    using Object = utils::IAssetManager::Object;
    using Asset = utils::IAssetManager::Asset;
    using Progress = utils::IAssetManager::Progress;
    using BgraPtr = std::shared_ptr<BGRATextureData>;

    explicit CustomAssetManager(AssetServices services);
    ~CustomAssetManager() override;

    // The name of an asset: the last path component without extension or query. Throws
    // ArgumentError for an object or an empty text, and for a text that yields no name.
    [[nodiscard]] static std::string getName(const Asset& asset);
    // The extension group of the naming pattern ("" when there is none).
    [[nodiscard]] static std::string getExtension(const std::string& text);

    std::string enqueueWithName(Asset asset, const std::optional<std::string>& name = std::nullopt);
    // Enqueues many at once: texts under their derived names, files under their full path, folders
    // by their listing. Hidden and missing files are skipped, the missing ones logged.
    void enqueue(const std::vector<Asset>& assets);
    void loadQueue(Progress onProgress);
    void purgeQueue();
    void purge();
    void dispose();
    [[nodiscard]] std::size_t numQueuedAssets() const { return queue_.size(); }
    [[nodiscard]] bool isLoading() const { return loadingQueues_ > 0; }

    [[nodiscard]] TexturePtr getTexture(const std::string& name) const;
    [[nodiscard]] std::vector<TexturePtr> getTextures(const std::string& prefix = {},
                                                      std::vector<TexturePtr> result = {}) const;
    [[nodiscard]] std::vector<std::string> getTextureNames(const std::string& prefix = {},
                                                           std::vector<std::string> result = {}) const;
    [[nodiscard]] AtlasPtr getTextureAtlas(const std::string& name) const;
    [[nodiscard]] SoundPtr getSound(const std::string& name) const;
    [[nodiscard]] XmlPtr getXml(const std::string& name) const;
    [[nodiscard]] Object getObject(const std::string& name) const;
    [[nodiscard]] BytesPtr getByteArray(const std::string& name) const;
    [[nodiscard]] BgraPtr getBGRAData(const std::string& name) const;
    [[nodiscard]] bool hasObject(const std::string& name) const { return objects_.contains(name); }

    void addTexture(const std::string& name, TexturePtr texture);
    void addTextureAtlas(const std::string& name, AtlasPtr atlas);
    void addSound(const std::string& name, SoundPtr sound);
    void addXml(const std::string& name, XmlPtr xml);
    void addObject(const std::string& name, Object object);
    void addByteArray(const std::string& name, BytesPtr bytes);
    void addBGRAData(const std::string& name, BgraPtr data);

    void removeTexture(const std::string& name, bool dispose = true);
    void removeTextureAtlas(const std::string& name, bool dispose = true);
    void removeXml(const std::string& name, bool dispose = true);
    void removeByteArray(const std::string& name, bool dispose = true);
    void removeBGRAData(const std::string& name, bool dispose = true);
    void removeSound(const std::string& name);
    void removeObject(const std::string& name);

    // Plays the stored sound `loops` times in all (0 counts as once); null when the name is no sound
    // or no channel is free.
    std::shared_ptr<engine::SoundChannel> playSound(const std::string& name, double startTime = 0,
                                                    int loops = 0,
                                                    const engine::SoundTransform& transform = {}) const;

    bool verbose = true;
    int numConnections = 3;
    bool keepAtlasXmls = false;
    bool keepFontXmls = false;
    // Handed to the image decoder of address loads; kept for callers that set it.
    bool checkPolicyFile = false;
    // The default texture options; the scale factor applies to pictures decoded from PNG bytes.
    [[nodiscard]] bool useMipMaps() const { return defaultOptions_.mipMapping; }
    void setUseMipMaps(bool v) { defaultOptions_.mipMapping = v; }
    [[nodiscard]] bool textureRepeat() const { return defaultOptions_.repeat; }
    void setTextureRepeat(bool v) { defaultOptions_.repeat = v; }
    [[nodiscard]] float scaleFactor() const { return defaultOptions_.scale; }
    void setScaleFactor(float v) { defaultOptions_.scale = v; }
    // Only "bgra" exists here.
    [[nodiscard]] const std::string& textureFormat() const { return textureFormat_; }
    void setTextureFormat(std::string format) { textureFormat_ = std::move(format); }
    [[nodiscard]] int lostTextures() const { return lostTextures_; }
    [[nodiscard]] int restoredTextures() const { return restoredTextures_; }

    // Loads one raw asset (a file path or a native path text) and hands the result, or nothing,
    // to done once.
    struct Raw;
    using RawDone = std::function<void(std::shared_ptr<Raw>)>;
    void loadRawAsset(const Asset& asset, RawDone done);

private:
    struct QueueEntry {
        std::string name;
        Asset asset;
    };
    struct Load;
    struct Element;

    void log(const std::string& message) const;
    void startElement(const std::shared_ptr<Load>& load, std::size_t index);
    void elementProgress(const std::shared_ptr<Load>& load, std::size_t index, double fraction);
    void elementComplete(const std::shared_ptr<Load>& load, std::size_t index);
    void report(const Load& load) const;
    void xmlStep(const std::shared_ptr<Load>& load, std::size_t step);
    void finish(const std::shared_ptr<Load>& load);
    void processXmlDocument(const XmlPtr& document);
    void process(const std::shared_ptr<Element>& element, std::shared_ptr<Raw> raw);
    void processBytes(const std::shared_ptr<Element>& element, native::Bytes bytes);
    void makeBgraTexture(const std::shared_ptr<Element>& element, const std::shared_ptr<Raw>& raw);
    void makeBgraTextureAsync(const std::shared_ptr<Element>& element, const std::shared_ptr<Raw>& raw);
    void asyncUploaded(const std::shared_ptr<Element>& element, const std::shared_ptr<Raw>& raw,
                       const TexturePtr& texture, int errorId);
    void bindRestore(const TexturePtr& texture, const std::shared_ptr<Element>& element);
    void enqueueFile(const std::filesystem::path& file);
    void loadUrl(const std::string& url, RawDone done);
    void restoreBgra(const std::weak_ptr<engine::Texture>& texture, const Asset& asset,
                     const std::string& name);
    void uploadRestored(const std::weak_ptr<engine::Texture>& texture, const std::string& name,
                        const std::shared_ptr<Raw>& raw);
    void textureRestored();
    // Runs the callback 1 ms from now unless the manager is gone by then.
    void later(std::function<void()> callback);
    void loadNative(const std::string& path, RawDone done);

    AssetServices services_;
    engine::TextureOptions defaultOptions_;
    std::string textureFormat_ = "bgra";
    std::vector<QueueEntry> queue_;
    int loadingQueues_ = 0;
    int lostTextures_ = 0;
    int restoredTextures_ = 0;
    std::map<std::string, TexturePtr> textures_;
    std::map<std::string, AtlasPtr> atlases_;
    std::map<std::string, SoundPtr> sounds_;
    std::map<std::string, XmlPtr> xmls_;
    std::map<std::string, Object> objects_;
    std::map<std::string, BytesPtr> bytes_;
    std::map<std::string, BgraPtr> bgra_;
};

} // namespace vesk::common
