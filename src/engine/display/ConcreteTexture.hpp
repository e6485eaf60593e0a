#pragma once
// A texture on the GPU: its pixel size, scale factor (points = pixels / scale) and the callback
// that refills it after the GPU context was lost. Uploaded pixels keep their straight alpha (the
// renderer premultiplies as it samples them); render textures hold premultiplied pixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace vesk::engine {

class Renderer;
namespace detail {
struct GpuContext;
}

class ConcreteTexture {
public:
    // Throws TextureError for a size of 0 or above the GPU's maximum.
    static std::shared_ptr<ConcreteTexture> create(Renderer& renderer, int width, int height, float scale,
                                                   bool renderTarget);
    ConcreteTexture(const ConcreteTexture&) = delete;
    ConcreteTexture& operator=(const ConcreteTexture&) = delete;
    ~ConcreteTexture();

    [[nodiscard]] int pixelWidth() const { return width_; }
    [[nodiscard]] int pixelHeight() const { return height_; }
    [[nodiscard]] float scale() const { return scale_; }
    [[nodiscard]] bool renderTarget() const { return renderTarget_; }
    [[nodiscard]] bool premultiplied() const { return renderTarget_; }
    // An upload texture gets its storage from its first upload; asked for its name before that,
    // it gets empty storage first.
    [[nodiscard]] unsigned glName() const;
    [[nodiscard]] unsigned framebuffer() const { return framebuffer_; }
    // Changes whenever the pixels may have: storage made, pixels uploaded, drawn into or cleared.
    [[nodiscard]] std::uint64_t contentVersion() const { return version_; }

    // Uploads width x height BGRA pixels with straight alpha, rows top first. Throws TextureError
    // when fewer than width x height x 4 bytes are given.
    void uploadBgra(std::span<const std::uint8_t> pixels);
    // Replaces rows [firstRow, firstRow + rows) with the BGRA pixels of those rows. Throws
    // TextureError for rows outside the texture or too few pixels.
    void uploadBgraRows(std::span<const std::uint8_t> pixels, int firstRow, int rows);
    // Called after the context was restored, once storage of the same size exists again.
    void setRestoreCallback(std::function<void()> callback) { restore_ = std::move(callback); }
    [[nodiscard]] bool hasRestoreCallback() const { return static_cast<bool>(restore_); }

private:
    friend class Renderer;
    struct Token {};

public:
    ConcreteTexture(Token, std::shared_ptr<detail::GpuContext> context, int width, int height, float scale,
                    bool renderTarget);

private:
    void allocate();
    void defineStorage() const;
    void release();
    void forget();
    void markChanged();

    std::shared_ptr<detail::GpuContext> context_;
    int width_;
    int height_;
    float scale_;
    bool renderTarget_;
    unsigned name_ = 0;
    unsigned framebuffer_ = 0;
    // Storage made with the first upload's pixels rather than cleared first and made again.
    mutable bool storagePending_ = false;
    std::uint64_t version_ = 0;
    std::function<void()> restore_;
};

} // namespace vesk::engine
