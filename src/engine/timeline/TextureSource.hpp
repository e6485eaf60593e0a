#pragma once
// The base of the pictures behind a bundle's atlases: it makes the atlas texture on the first
// request and, once the pixels are in it, becomes ready and dispatches "textureReady". Kinds of
// source are told apart by sourceType(); the bundle converter finds one for each atlas picture
// through an AtlasLookup, where more kinds can be added.

#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Point.hpp"

#include <memory>
#include <string>

namespace vesk::engine {

class Texture;

class TextureSource : public EventDispatcher {
public:
    static constexpr const char* TEXTURE_READY = "textureReady";

    // The runtime's own source kinds.
    static constexpr const char* SOURCE_TYPE_BITMAP_DATA = "sourceTypeBitmapData";
    static constexpr const char* SOURCE_TYPE_BITMAP = "sourceTypeBitmap";
    static constexpr const char* SOURCE_TYPE_PNG_BYTES = "sourceTypePNGBytes";
    static constexpr const char* SOURCE_TYPE_ATF_BYTES = "sourceTypeATFBytes";
    static constexpr const char* SOURCE_TYPE_PNG_URL = "sourceTypePNGURL";
    static constexpr const char* SOURCE_TYPE_ATF_URL = "sourceTypeATFURL";

    TextureSource(std::string source, Point textureSize, std::string format = "bgra");
    ~TextureSource() override;

    [[nodiscard]] virtual std::string sourceType() const = 0;
    // The texture, made on the first request (it may stay empty until the source is ready).
    [[nodiscard]] virtual std::shared_ptr<Texture> texture() = 0;

    [[nodiscard]] const std::string& source() const { return source_; }
    [[nodiscard]] Point textureSize() const { return textureSize_; }
    // Pixels per point; -1 until set. The texture takes the scale current when it is made.
    [[nodiscard]] double textureScale() const { return textureScale_; }
    void setTextureScale(double scale) { textureScale_ = scale; }
    [[nodiscard]] const std::string& format() const { return format_; }
    // Asks the source to drop its source data once its texture is made.
    [[nodiscard]] bool dropSourceData() const { return dropSourceData_; }
    void setDropSourceData(bool drop) { dropSourceData_ = drop; }
    [[nodiscard]] bool ready() const { return ready_; }

protected:
    // The completion step: ready, then "textureReady".
    void complete();
    void setNotReady() { ready_ = false; }
    [[nodiscard]] const std::shared_ptr<Texture>& madeTexture() const { return texture_; }
    void setMadeTexture(std::shared_ptr<Texture> texture);

private:
    std::string source_;
    Point textureSize_;
    std::string format_;
    double textureScale_ = -1;
    bool dropSourceData_ = false;
    bool ready_ = false;
    std::shared_ptr<Texture> texture_;
};

} // namespace vesk::engine
