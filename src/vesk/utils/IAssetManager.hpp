#pragma once
// The asset store as screens use it: queue files or objects, load the queue with progress, then
// take textures, XML, sounds, byte data and objects by name, from this store or its parents.

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pugi {
class xml_document;
} // namespace pugi

namespace vesk::engine {
class Texture;
class TextureAtlas;
class Sound;
struct TextureOptions;
} // namespace vesk::engine

namespace vesk::utils {

class IAssetManager {
public:
    using TexturePtr = std::shared_ptr<engine::Texture>;
    using AtlasPtr = std::shared_ptr<engine::TextureAtlas>;
    using SoundPtr = std::shared_ptr<engine::Sound>;
    using XmlPtr = std::shared_ptr<pugi::xml_document>;
    using BytesPtr = std::shared_ptr<std::vector<std::uint8_t>>;
    // Any value held under a name, for example a loaded animation bundle; empty for none.
    using Object = std::any;
    // A path text (passed through the path resolver), a file, or an object to add as it is.
    using Asset = std::variant<std::string, std::filesystem::path, Object>;
    using PathResolver = std::function<std::filesystem::path(const std::string&)>;
    // Receives rising ratios below 1 while loading, then 1 exactly once.
    using Progress = std::function<void(double)>;
    using RemovedAsset =
        std::variant<std::monostate, TexturePtr, SoundPtr, AtlasPtr, XmlPtr, Object, BytesPtr>;

    virtual ~IAssetManager() = default;

    // Queues the asset for the next loadQueue and gives the name used (by default the file name
    // without directory and extension). A name already loaded here or in a parent queues nothing.
    virtual std::string enqueueWithName(Asset asset, const std::optional<std::string>& name = std::nullopt,
                                        std::shared_ptr<const engine::TextureOptions> options = nullptr) = 0;
    // True when an asset of any kind of that name is loaded here or in a parent.
    [[nodiscard]] virtual bool hasAssetName(const std::string& name) const = 0;
    // Loads everything queued; with nothing queued reports 1 within the call.
    virtual void loadQueue(Progress onProgress) = 0;

    // Lookups: own store first, then the parents; null when none holds the name.
    [[nodiscard]] virtual XmlPtr getXml(const std::string& name) const = 0;
    // Also a sub-texture of a loaded atlas.
    [[nodiscard]] virtual TexturePtr getTexture(const std::string& name) const = 0;
    // Textures whose names begin with the prefix, sorted by name ignoring case, appended to
    // `result`; when the result is still empty afterwards, the parent's answer.
    [[nodiscard]] virtual std::vector<TexturePtr> getTextures(const std::string& prefix = {},
                                                              std::vector<TexturePtr> result = {}) const = 0;
    [[nodiscard]] virtual BytesPtr getByteArray(const std::string& name) const = 0;
    [[nodiscard]] virtual SoundPtr getSound(const std::string& name) const = 0;
    virtual void addObject(const std::string& name, Object object) = 0;
    [[nodiscard]] virtual Object getObject(const std::string& name) const = 0;

    // Removes from the own store the first asset of the name (texture, sound, atlas, XML, object,
    // byte data); textures, atlases, XML and byte data are also released when `dispose` is true.
    virtual RemovedAsset removeAsset(const std::string& name, bool dispose) = 0;

    [[nodiscard]] virtual PathResolver pathResolver() const = 0;
    virtual void setPathResolver(PathResolver resolver) = 0;

    // Releases every asset and project of the own store; the parents are untouched.
    virtual void dispose() = 0;

    // The object of that name as a T, or null when there is none or it holds another type.
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> getObjectAs(const std::string& name) const
    {
        const Object object = getObject(name);
        const auto* value = std::any_cast<std::shared_ptr<T>>(&object);
        return value ? *value : nullptr;
    }
};

} // namespace vesk::utils
