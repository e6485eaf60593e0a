#pragma once
// The control that shows one picture: a texture the caller holds, an RQZ or JPEG file decoded by
// the native loader, or an address fetched and decoded as a bitmap. It sizes and places the
// picture by scale mode, alignment and padding, can share textures through a texture cache, can
// hold decoded pictures back while a list scrolls and turn them into textures one at a time
// through one process-wide queue, and refills its textures after a GPU context loss.
// Dispatches "complete", "progress", "error", "ioError" and "securityError".

#include "vesk/common/display/AssetServices.hpp"

#include "engine/ui/Component.hpp"

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vesk::engine {
class Image;
class Texture;
class TextureCache;
} // namespace vesk::engine

namespace vesk::common {

// What "error", "ioError" and "securityError" carry.
struct ImageLoadFailure {
    std::string path;
    int errorNumber = 0;
};

class CustomImageLoader : public engine::Component {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* ERROR = "error";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr const char* SECURITY_ERROR = "securityError";
    static constexpr const char* HORIZONTAL_ALIGN_LEFT = "left";
    static constexpr const char* HORIZONTAL_ALIGN_CENTER = "center";
    static constexpr const char* HORIZONTAL_ALIGN_RIGHT = "right";
    static constexpr const char* VERTICAL_ALIGN_TOP = "top";
    static constexpr const char* VERTICAL_ALIGN_MIDDLE = "middle";
    static constexpr const char* VERTICAL_ALIGN_BOTTOM = "bottom";

    using TexturePtr = std::shared_ptr<engine::Texture>;
    // A texture, a file or an address text.
    using Source = std::variant<std::monostate, TexturePtr, std::filesystem::path, std::string>;

    // The loaders, texture maker and timers every image control uses.
    static void installServices(AssetServices services);
    [[nodiscard]] static const AssetServices& services();

    CustomImageLoader();
    ~CustomImageLoader() override;

    [[nodiscard]] const Source& source() const { return source_; }
    void setSource(Source source);
    [[nodiscard]] const std::shared_ptr<engine::TextureCache>& textureCache() const { return cache_; }
    void setTextureCache(std::shared_ptr<engine::TextureCache> cache) { cache_ = std::move(cache); }
    void setLoadingTexture(TexturePtr texture);
    void setErrorTexture(TexturePtr texture);
    [[nodiscard]] float textureScale() const { return textureScale_; }
    void setTextureScale(float scale);
    [[nodiscard]] float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float factor);
    [[nodiscard]] std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb);
    [[nodiscard]] const std::string& textureFormat() const { return textureFormat_; }
    void setTextureFormat(std::string format);
    void setScaleContent(bool scale);
    void setMaintainAspectRatio(bool keep);
    // "showAll", "noBorder", "exactFit" or "none".
    void setScaleMode(std::string mode);
    void setHorizontalAlign(std::string align);
    void setVerticalAlign(std::string align);
    void setPadding(float padding);
    void setPaddings(float top, float right, float bottom, float left);
    [[nodiscard]] float padding() const { return paddingTop_; }
    void setMinWidth(float v);
    void setMaxWidth(float v);
    void setMinHeight(float v);
    void setMaxHeight(float v);
    [[nodiscard]] bool delayTextureCreation() const { return delayTextureCreation_; }
    void setDelayTextureCreation(bool delay);
    [[nodiscard]] double textureQueueDuration() const { return textureQueueDuration_; }
    void setTextureQueueDuration(double seconds);

    [[nodiscard]] bool isLoaded() const { return loaded_; }
    [[nodiscard]] int originalSourceWidth() const { return originalWidth_; }
    [[nodiscard]] int originalSourceHeight() const { return originalHeight_; }
    // The image child, or null while nothing is shown.
    [[nodiscard]] const std::shared_ptr<engine::Image>& image() const { return image_; }
    [[nodiscard]] bool inTextureQueue() const { return inQueue_; }

    [[nodiscard]] engine::DisplayObject* hitTest(engine::Point local, bool forTouch = false) override;
    void dispose() override;

protected:
    void draw() override;

private:
    struct Pending;
    void commitData();
    void commitFile(const std::filesystem::path& file);
    void commitUrl(const std::string& url);
    [[nodiscard]] bool findSourceInCache();
    [[nodiscard]] std::string cacheKey() const;
    void refreshCurrentTexture();
    void onNativeLoaded(RawLoadResult&& result, const std::string& path);
    void onUrlLoaded(UrlLoadResult&& result, const std::string& url);
    void failLoad(const std::string& event, ImageLoadFailure failure);
    void takePicture(BGRATextureData picture, bool fromUrl);
    void replaceTexture(std::shared_ptr<Pending> picture);
    void bindRestore(const TexturePtr& texture);
    void onTextureLost(const TexturePtr& texture);
    void letGoTexture();
    void disposePending();
    bool measure();
    void layout();
    // The deferred-texture queue.
    void addToTextureQueue();
    void removeFromTextureQueue();
    void startWaiting();
    void processPendingTexture();
    // Runs the callback 1 ms from now while this control lives and `token` is its current load.
    void retryLater(std::function<void(CustomImageLoader&)> callback);

    Source source_;
    std::shared_ptr<engine::TextureCache> cache_;
    TexturePtr loadingTexture_;
    TexturePtr errorTexture_;
    float textureScale_ = 1;
    float scaleFactor_ = 1;
    std::uint32_t color_ = 0xFFFFFF;
    std::string textureFormat_ = "bgra";
    bool scaleContent_ = true;
    bool maintainAspectRatio_ = true;
    std::string scaleMode_ = "showAll";
    std::string horizontalAlign_ = HORIZONTAL_ALIGN_LEFT;
    std::string verticalAlign_ = VERTICAL_ALIGN_TOP;
    float paddingTop_ = 0;
    float paddingRight_ = 0;
    float paddingBottom_ = 0;
    float paddingLeft_ = 0;
    float minWidth_ = 0;
    float maxWidth_ = std::numeric_limits<float>::infinity();
    float minHeight_ = 0;
    float maxHeight_ = std::numeric_limits<float>::infinity();
    bool delayTextureCreation_ = false;
    double textureQueueDuration_ = std::numeric_limits<double>::infinity();

    TexturePtr held_;
    bool ownsHeld_ = false;
    std::optional<std::string> retainedKey_;
    TexturePtr shown_;
    float shownWidth_ = 0;
    float shownHeight_ = 0;
    int originalWidth_ = 0;
    int originalHeight_ = 0;
    std::optional<std::filesystem::path> lastFile_;
    std::optional<std::string> lastUrl_;
    bool loaded_ = false;
    bool restoring_ = false;
    bool nativeLoading_ = false;
    bool urlLoading_ = false;
    // Raised on every source change, so that results of earlier loads are dropped.
    std::uint64_t loadToken_ = 0;
    std::shared_ptr<Pending> pending_;
    std::shared_ptr<engine::Image> image_;

    CustomImageLoader* prev_ = nullptr;
    CustomImageLoader* next_ = nullptr;
    bool inQueue_ = false;
    double counted_ = 0;
    engine::ListenerHandle enterFrame_;
    engine::ListenerHandle removedFromStage_;
    // A stand-in made to refill a texture that its control no longer shows keeps itself alive.
    std::shared_ptr<CustomImageLoader> keepAlive_;
    engine::ListenerHandle restoredHandle_;
};

} // namespace vesk::common
