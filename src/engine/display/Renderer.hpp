#pragma once
// The batching GLES renderer: draws a display tree, merging consecutive quads that share a
// texture, blend mode, shader and clip into one draw call, and counts the calls. Needs a current
// GLES 2 or 3 context (see SdlWindow). Owns the GPU resources and rebuilds them, with every live
// texture, after a context loss. A filtered object's offscreen pass covers what its content draws
// and as far as the filter reaches from it; it is kept and drawn again while the content draws the
// same batches, and its render targets are reused once free.

#include "engine/display/BlendMode.hpp"
#include "engine/display/Matrix.hpp"
#include "engine/display/Pixels.hpp"
#include "engine/display/Vertex.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vesk::engine {

class ColorMatrixFilter;
class ConcreteTexture;
class DisplayObject;
class GlowFilter;
class Stage;
class Texture;
namespace detail {
struct DrawEffect;
struct FilterCache;
struct FilterRecording;
struct GpuContext;
} // namespace detail
namespace gl {
class GlTime;
}

class Renderer {
public:
    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Draws the stage into the window's default framebuffer of the given pixel size, fitted and
    // letterboxed. Resets the draw-call count first.
    void renderStage(Stage& stage, int drawableWidth, int drawableHeight);
    // Draws the stage at its design size (one pixel per unit) and reads it back.
    [[nodiscard]] Pixels snapshotStage(Stage& stage);
    // Draws an object with its transform on the stage, cropped to its bounds there.
    [[nodiscard]] Pixels snapshot(DisplayObject& object);

    [[nodiscard]] int drawCalls() const { return drawCalls_; }
    // Offscreen filter passes drawn anew (not from their cache) since the count was reset.
    [[nodiscard]] int filterRedraws() const { return filterRedraws_; }
    // Render targets made for offscreen filter passes in this renderer's life; free ones are reused.
    [[nodiscard]] int filterTargetsMade() const { return passTargetsMade_; }
    // Forms and counts batches without sending them to the GPU, to measure the CPU side alone.
    void setDryRun(bool dryRun) { dryRun_ = dryRun; }
    void resetDrawCalls()
    {
        drawCalls_ = 0;
        filterRedraws_ = 0;
    }
    [[nodiscard]] int maxTextureSize() const;
    // Wall time spent so far in the GL calls that make textures' storage and upload their pixels.
    [[nodiscard]] std::chrono::steady_clock::duration textureTime() const;
    // Wall time spent so far in the renderer's other GL calls: binding targets, clearing, setting
    // state, drawing and reading back. The driver's work (and, on a software GPU, its rasterising)
    // is in here; building the batches is not.
    [[nodiscard]] std::chrono::steady_clock::duration drawTime() const;

    // Frees every GPU object as a lost context would, then rebuilds them and calls each live
    // texture's restore callback.
    void simulateContextLoss();
    // After a real loss (GPU names are already gone): rebuild and restore.
    void restoreContext();

    // For display objects while they render.
    void renderObject(DisplayObject& child);
    void renderChildren(std::span<const std::shared_ptr<DisplayObject>> children);
    void renderObjectContent(DisplayObject& object);
    void drawQuad(const std::array<Vertex, 4>& local, const Texture* texture);
    void drawQuads(std::span<const Vertex> local, const Texture* texture);
    void pushClipRect(const Rectangle& local);
    void popClipRect();
    void drawIntoTexture(ConcreteTexture& target, const Matrix& matrix, float alpha,
                         const std::function<void(Renderer&)>& paint);
    void clearTexture(ConcreteTexture& target, std::uint32_t rgb, float alpha);
    void flush();

    [[nodiscard]] const std::shared_ptr<detail::GpuContext>& context() const { return context_; }

private:
    struct State {
        Matrix matrix;
        float alpha = 1;
        BlendMode blend = BlendMode::Normal;
        const ColorMatrixFilter* colorMatrix = nullptr;
        // 0: no clip; else the id of the clip rectangle in force (clips_ holds the rectangles).
        std::uint32_t clipId = 0;
        int clipDepth = -1;
    };
    struct Target;
    struct Impl;
    struct Surface;
    struct TempTarget;
    using Effect = detail::DrawEffect;

    void renderFiltered(DisplayObject& object);
    detail::FilterRecording& recordContent(DisplayObject& object, const Matrix& matrix, const Rectangle& area,
                                           int width, int height);
    [[nodiscard]] detail::FilterCache& filterCache(DisplayObject& object);
    [[nodiscard]] std::shared_ptr<ConcreteTexture> passTarget(int width, int height);
    void redrawFilter(detail::FilterCache& cache, detail::FilterRecording& recording, const Rectangle& area,
                      int width, int height, const std::array<float, 2>& blur, bool glow);
    void replay(const detail::FilterRecording& recording, const Surface& into, const Rectangle& area);
    void blurPass(const Surface& from, const Surface& to, const Rectangle& area, float stepX, float stepY,
                  float radius);
    void renderContent(DisplayObject& object, State& state);
    // Inline: defined where the renderer draws, for its per-object loop.
    inline void appendQuad(const std::array<Vertex, 4>& local, const Texture* texture, const Matrix& matrix,
                           float alpha);
    // Whether a quad of that texture name goes into the open batch; else starts a new one.
    void openQuadBatch(unsigned name, const Texture* texture);
    void beginBatch(unsigned texture, std::uint64_t version, bool straight, const Effect* effect);
    // Keeps the open batch's texture size, for sampleNearest.
    void noteBatchTexture(const Texture* texture);
    // Whether the open batch shows its texels one to one on whole pixels of the target.
    [[nodiscard]] bool sampleNearest(const Target& target) const;
    void appendQuads(std::span<const Vertex> local, unsigned texture, std::uint64_t version, bool straight,
                     const Effect* effect);
    void record(detail::FilterRecording& recording) const;
    void pushTarget(const Target& target);
    void popTarget();
    void clearScreen(std::uint32_t rgb, const Target& screen, int drawableWidth, int drawableHeight);
    // Clears the bound target to transparent, scissor off.
    void clearTarget() const;
    void drawSurface(unsigned texture, std::uint64_t version, const Rectangle& area, const Effect& effect);
    [[nodiscard]] Pixels readBack(int width, int height) const;
    // Times a block of GL calls into drawTime.
    [[nodiscard]] gl::GlTime glTime() const;

    std::shared_ptr<detail::GpuContext> context_;
    std::unique_ptr<Impl> impl_;
    std::vector<State> states_;
    std::vector<Rectangle> clips_;
    std::uint32_t nextClipId_ = 1;
    int drawCalls_ = 0;
    int filterRedraws_ = 0;
    int passTargetsMade_ = 0;
    bool dryRun_ = false;
};

} // namespace vesk::engine
