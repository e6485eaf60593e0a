/*
 * Creates GL textures and render targets and fills textures from BGRA pixels. create() checks the
 * size, allocates the GL objects and registers the texture with the context. A render target gets
 * its storage and framebuffer at once and refuses uploads; a plain texture only gets a name, and
 * storagePending_ stays set until an upload or glName() defines the storage. Uploads go straight
 * to GL where the context takes BGRA, and otherwise through converted RGBA strips. New storage and
 * accepted uploads take a new content version.
 */
#include "engine/display/ConcreteTexture.hpp"

#include "engine/display/Renderer.hpp"
#include "engine/display/TextureError.hpp"
#include "engine/display/gl/GlCheck.hpp"
#include "engine/display/gl/GlStateGuard.hpp"
#include "engine/display/gl/GlTime.hpp"
#include "engine/display/gl/GpuContext.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::engine {

namespace {

// Rows converted per upload call when the GPU takes no BGRA: small enough to stay in cache.
constexpr std::size_t STRIP_BYTES = 256 * 1024;

// Swaps red and blue, so bytes 1, 2, 3, 4 become 3, 2, 1, 4. The buffers must not overlap: in
// place, the first write would destroy the blue byte before it is read.
void bgraToRgba(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        dst[i] = src[i + 2];
        dst[i + 1] = src[i + 1];
        dst[i + 2] = src[i];
        dst[i + 3] = src[i + 3];
    }
}

using gl::GlTime;

// Serves as both internal and pixel format, since OpenGL ES 2 wants the two to match; later
// partial uploads must use the same one.
GLenum uploadFormat(const detail::GpuContext& context)
{
    return context.bgraUpload ? GL_BGRA_EXT : GL_RGBA;
}

// Converts to RGBA and uploads in strips, for a GPU that takes no BGRA; the texture is bound.
void uploadStrips(GlTime& time, int width, const std::uint8_t* pixels, int firstRow, int rows)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A width of 1024 makes 4096-byte rows and so strips of 64 rows; 100 rows go up as 64 and 36.
    // The minimum of 1 keeps the loop moving when a single row is larger than a strip.
    const std::size_t stripRows = std::max<std::size_t>(1, STRIP_BYTES / rowBytes);
    std::vector<std::uint8_t> strip;
    time.outside([&] { strip.resize(stripRows * rowBytes); });
    for (std::size_t row = 0; row < static_cast<std::size_t>(rows); row += stripRows) {
        const std::size_t count = std::min(stripRows, static_cast<std::size_t>(rows) - row);
        time.outside([&] {
            bgraToRgba(pixels + row * rowBytes, strip.data(), count * static_cast<std::size_t>(width));
        });
        VESK_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0,
                                static_cast<GLint>(static_cast<std::size_t>(firstRow) + row), width,
                                static_cast<GLsizei>(count), GL_RGBA, GL_UNSIGNED_BYTE, strip.data()));
    }
}

} // namespace

std::shared_ptr<ConcreteTexture> ConcreteTexture::create(Renderer& renderer, int width, int height,
                                                         float scale, bool renderTarget)
{
    const int max = renderer.maxTextureSize();
    if (width <= 0 || height <= 0 || width > max || height > max) {
        throw TextureError("Invalid texture size " + std::to_string(width) + "x" + std::to_string(height) +
                           " (maximum " + std::to_string(max) + ")");
    }
    // Written as a negation so that NaN is rejected too.
    if (!(scale > 0)) {
        throw TextureError("Invalid texture scale " + std::to_string(scale));
    }
    auto texture =
        std::make_shared<ConcreteTexture>(Token{}, renderer.context(), width, height, scale, renderTarget);
    // If this throws, the destructor deletes the names stored so far, and the context is not given
    // a half-made texture to track.
    texture->allocate();
    renderer.context()->track(texture);
    return texture;
}

ConcreteTexture::ConcreteTexture(Token, std::shared_ptr<detail::GpuContext> context, int width, int height,
                                 float scale, bool renderTarget)
    : context_(std::move(context)), width_(width), height_(height), scale_(scale), renderTarget_(renderTarget)
{
}

ConcreteTexture::~ConcreteTexture()
{
    release();
}

void ConcreteTexture::markChanged()
{
    // The counter is shared through the context, so a texture that gets a deleted texture's GL
    // name again still differs from it in a recorded batch.
    version_ = context_->nextContentVersion++;
}

void ConcreteTexture::allocate()
{
    markChanged();
    const GlTime time(context_->textureTime);
    gl::GlStateGuard guard;
    GLuint name = 0;
    VESK_GL(glGenTextures(1, &name));
    name_ = name;
    VESK_GL(glBindTexture(GL_TEXTURE_2D, name_));
    // The default minifying filter needs mipmaps; without them the texture would be incomplete and
    // sample as black.
    VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    // OpenGL ES 2 requires edge clamping for sizes that are not powers of two.
    VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    if (!renderTarget_) {
        // Waiting lets a full BGRA upload define storage and pixels in one call, with no empty
        // allocation before it.
        storagePending_ = true;
        return;
    }
    VESK_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    GLuint fbo = 0;
    VESK_GL(glGenFramebuffers(1, &fbo));
    framebuffer_ = fbo;
    VESK_GL(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_));
    VESK_GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw TextureError("Render texture framebuffer incomplete");
    }
}

unsigned ConcreteTexture::glName() const
{
    if (storagePending_) {
        const GlTime time(context_->textureTime);
        // This may be called in the middle of other GL work, so the caller's texture binding is
        // read first and put back afterwards.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        VESK_GL(glBindTexture(GL_TEXTURE_2D, name_));
        defineStorage();
        VESK_GL(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound)));
    }
    return name_;
}

// Gives the bound texture its empty storage.
void ConcreteTexture::defineStorage() const
{
    const GLenum format = uploadFormat(*context_);
    VESK_GL(glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width_, height_, 0, format,
                         GL_UNSIGNED_BYTE, nullptr));
    // Cleared last, so a checked GL error above leaves the storage pending.
    storagePending_ = false;
}

void ConcreteTexture::release()
{
    // Without a live context the names are only forgotten, as there is nothing left to delete them
    // from. forget() also makes a second release() do nothing.
    if (context_ && context_->alive) {
        if (framebuffer_) {
            glDeleteFramebuffers(1, &framebuffer_);
        }
        if (name_) {
            glDeleteTextures(1, &name_);
        }
    }
    forget();
}

void ConcreteTexture::forget()
{
    name_ = 0;
    framebuffer_ = 0;
    storagePending_ = false;
}

void ConcreteTexture::uploadBgra(std::span<const std::uint8_t> pixels)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    // Counts whole rows: at width 10 and height 3, 119 bytes give 2 rows and throw, while 120 give
    // 3 and pass. Extra bytes are ignored. The checks come before markChanged(), so a refused
    // upload keeps the version.
    if (pixels.size() / rowBytes < static_cast<std::size_t>(height_)) {
        throw TextureError("Texture pixels too short: " + std::to_string(pixels.size()) + " bytes for " +
                           std::to_string(width_) + "x" + std::to_string(height_));
    }
    if (renderTarget_) {
        throw TextureError("Cannot upload pixels to a render texture");
    }
    markChanged();
    GlTime time(context_->textureTime);
    gl::GlStateGuard guard;
    VESK_GL(glBindTexture(GL_TEXTURE_2D, name_));
    VESK_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    if (context_->bgraUpload) {
        VESK_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width_, height_, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                             pixels.data()));
        storagePending_ = false;
        return;
    }
    // The strips are partial uploads, which need existing storage.
    if (storagePending_) {
        defineStorage();
    }
    uploadStrips(time, width_, pixels.data(), 0, height_);
}

// The pixels hold just the rows to replace, beginning with firstRow, not the whole texture.
void ConcreteTexture::uploadBgraRows(std::span<const std::uint8_t> pixels, int firstRow, int rows)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    if (firstRow < 0 || rows < 0 || firstRow + rows > height_ ||
        pixels.size() / rowBytes < static_cast<std::size_t>(rows)) {
        throw TextureError("Texture rows " + std::to_string(firstRow) + "+" + std::to_string(rows) +
                           " out of range or short for " + std::to_string(width_) + "x" +
                           std::to_string(height_));
    }
    if (renderTarget_) {
        throw TextureError("Cannot upload pixels to a render texture");
    }
    // Returns before markChanged(), so an empty update does not make recorded content look
    // outdated.
    if (rows == 0) {
        return;
    }
    markChanged();
    GlTime time(context_->textureTime);
    gl::GlStateGuard guard;
    VESK_GL(glBindTexture(GL_TEXTURE_2D, name_));
    VESK_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    if (storagePending_) {
        defineStorage();
    }
    if (context_->bgraUpload) {
        VESK_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width_, rows, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                pixels.data()));
        return;
    }
    uploadStrips(time, width_, pixels.data(), firstRow, rows);
}

} // namespace vesk::engine
