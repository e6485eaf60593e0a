/*
 * Draws a tree of display objects through OpenGL, gathering quads into one vertex array and
 * issuing a draw call when texture, blending, clip or effect changes. Matrix, alpha, blending and
 * clip come from the top of a state stack, and flush() sends the pending batch to the top of a
 * target stack, so a target change has to flush first. Filtered objects are recorded as batches,
 * replayed into pooled textures and drawn back as one quad, with the result cached on the object.
 * After a context loss the GL objects are rebuilt and the live textures refilled.
 */
#include "engine/display/Renderer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/GlowFilter.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/gl/GlCheck.hpp"
#include "engine/display/gl/GlProgram.hpp"
#include "engine/display/gl/GlStateGuard.hpp"
#include "engine/display/gl/GlTime.hpp"
#include "engine/display/gl/GpuContext.hpp"
#include "engine/display/gl/Shaders.hpp"
#include "engine/display/gl/DrawEffect.hpp"
#include "engine/display/gl/FilterCache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::engine {

namespace {

// Quads per draw call: indices are 16-bit.
constexpr std::size_t MAX_QUADS = 16383;

// Scale and offset from points to clip space: x maps to x * sx + ox and y to y * sy + oy.
struct Projection {
    float sx, sy, ox, oy;
};

// A parent's transform as applied to its children: one that only translates adds its translation.
struct ParentMatrix {
    // The comparisons are exact, so a parent that is nearly the identity still takes the full
    // product. The matrix is held by value because the state it comes from can move in memory
    // while children are drawn.
    explicit ParentMatrix(const Matrix& parent)
        : m(parent), translates(parent.a == 1 && parent.b == 0 && parent.c == 0 && parent.d == 1)
    {
    }
    [[gnu::always_inline]] Matrix apply(const Matrix& child) const
    {
        return translates ? Matrix{child.a, child.b, child.c, child.d, child.tx + m.tx, child.ty + m.ty}
                          : m * child;
    }

    Matrix m;
    bool translates;
};

// Children ahead of the one drawn whose lines are fetched early.
constexpr std::size_t PREFETCH_AHEAD = 4;

// parent * child; a parent that only moves (the usual case) moves the child alone, to the same
// result without the products.
[[gnu::always_inline]] inline Matrix concat(const Matrix& parent, const Matrix& child)
{
    return ParentMatrix(parent).apply(child);
}

// Moves a quad's four vertices by m, keeping their texture coordinates and colours. With SSE two
// positions go through at once, each lane the same products and sums in the same order as one by
// one, so the results are the same.
[[gnu::always_inline]] inline void transformQuad(const std::array<Vertex, 4>& local, const Matrix& m,
                                                 Vertex* out)
{
#if defined(__SSE2__)
    // Lanes run x0 y0 x1 y1. With a = d = 2, b = c = 0, tx = 10, ty = 5 and the points (1, 1) and
    // (3, 1), xs is 1 1 3 3 and ys is 1 1 1 1, which gives 12 7 16 7: the points (12, 7) and (16,
    // 7).
    const __m128 ab = _mm_setr_ps(m.a, m.b, m.a, m.b);
    const __m128 cd = _mm_setr_ps(m.c, m.d, m.c, m.d);
    const __m128 t = _mm_setr_ps(m.tx, m.ty, m.tx, m.ty);
    for (std::size_t i = 0; i < 4; i += 2) {
        // x0 y0 x1 y1, then each coordinate twice.
        __m128 p = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&local[i].x));
        p = _mm_loadh_pi(p, reinterpret_cast<const __m64*>(&local[i + 1].x));
        const __m128 xs = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128 ys = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128 moved = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ab, xs), _mm_mul_ps(cd, ys)), t);
        _mm_storel_pi(reinterpret_cast<__m64*>(&out[i].x), moved);
        _mm_storeh_pi(reinterpret_cast<__m64*>(&out[i + 1].x), moved);
        // The stores above write the positions alone. The output lies in a buffer that was never
        // initialised, so the other fields have to be filled here.
        for (std::size_t k = i; k < i + 2; ++k) {
            out[k].u = local[k].u;
            out[k].v = local[k].v;
            out[k].color = local[k].color;
        }
    }
#else
    for (std::size_t i = 0; i < 4; ++i) {
        const Vertex& in = local[i];
        out[i] = {m.a * in.x + m.c * in.y + m.tx, m.b * in.x + m.d * in.y + m.ty, in.u, in.v, in.color};
    }
#endif
}

} // namespace

// Where draws go: a framebuffer (0 is the window), the part of the scene it shows in points, and
// the viewport in pixels with GL's origin at the bottom left.
struct Renderer::Target {
    GLuint framebuffer = 0;
    Rectangle area;
    bool flipY = false;
    GLint vx = 0;
    GLint vy = 0;
    GLint vw = 0;
    GLint vh = 0;
    // At or above 0: draws go into this recording (Impl::recordings), not to a framebuffer.
    int recording = -1;

    // An area of 800 x 600 at the origin gives sx = 0.0025, so x = 0 lands on -1 and x = 800 on 1.
    // With flipY, y = 0 lands on 1, the top of the window; without it, on -1, which is row 0 of a
    // texture. The area must not be empty, as its size is a divisor.
    [[nodiscard]] Projection projection() const
    {
        const float sx = 2 / area.width;
        const float sy = 2 / area.height;
        if (flipY) {
            return {sx, -sy, -1 - area.x * sx, 1 + area.y * sy};
        }
        return {sx, sy, -1 - area.x * sx, -1 - area.y * sy};
    }
};

// A texture with a framebuffer that a pass draws into.
struct Renderer::Surface {
    // Borrows the GL names and frees nothing, so the texture it was made from has to outlive it.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;

    static Surface of(const ConcreteTexture& t)
    {
        return {t.glName(), t.framebuffer(), t.pixelWidth(), t.pixelHeight()};
    }
    [[nodiscard]] Target target(const Rectangle& area) const
    {
        // Not flipped, so the top of the area is stored in texture row 0 and v = 0 reads it back
        // as the top.
        return {framebuffer, area, false, 0, 0, width, height};
    }
};

// A transient texture with a framebuffer for filter passes and snapshots.
struct Renderer::TempTarget {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;

    TempTarget(int w, int h) : width(w), height(h)
    {
        // Puts back the caller's texture and framebuffer bindings, which the set-up below
        // replaces.
        gl::GlStateGuard guard;
        VESK_GL(glGenTextures(1, &texture));
        VESK_GL(glBindTexture(GL_TEXTURE_2D, texture));
        // GL's default minifying filter expects mipmaps. There are none here, so without this the
        // texture would be incomplete and could not be sampled.
        VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A null pointer reserves storage with undefined content, so whoever draws into it clears
        // it first.
        VESK_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        VESK_GL(glGenFramebuffers(1, &framebuffer));
        VESK_GL(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
        VESK_GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0));
    }
    // A copy would delete the same two names a second time.
    TempTarget(const TempTarget&) = delete;
    TempTarget& operator=(const TempTarget&) = delete;
    ~TempTarget()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }

    [[nodiscard]] Surface surface() const { return {texture, framebuffer, width, height}; }
    [[nodiscard]] Target target(const Rectangle& area) const { return surface().target(area); }
};

// The GL objects, the batch being gathered and the stacks and pools of the filter passes. The
// batch fields describe the pending vertices and mean nothing while vertexCount is 0.
struct Renderer::Impl {
    gl::GlProgram basic;
    gl::GlProgram basicWhite;
    gl::GlProgram colorMatrix;
    gl::GlProgram blur;
    gl::GlProgram glow;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint white = 0;

    // Fixed in size and left uninitialised: the first vertexCount entries are valid and the rest
    // must not be read.
    std::unique_ptr<Vertex[]> vertices = std::make_unique_for_overwrite<Vertex[]>(MAX_QUADS * 4);
    std::size_t vertexCount = 0;
    GLuint batchTexture = 0;
    std::uint64_t batchVersion = 0;
    bool batchStraight = false;
    // Pixel size of the batch's texture; 0 when not known.
    int batchTextureWidth = 0;
    int batchTextureHeight = 0;
    BlendMode batchBlend = BlendMode::Normal;
    // Empty for plain drawing, which flush() turns into a default Effect.
    std::optional<Effect> batchEffect;
    // 0 means no clip. The rectangle itself is copied into batchClip, since the clip may have been
    // popped by the time the batch is drawn.
    std::uint32_t batchClipId = 0;
    Rectangle batchClip;
    std::vector<Target> targets;
    // Filter content recordings, one per nesting level; kept to reuse their storage.
    std::vector<std::unique_ptr<detail::FilterRecording>> recordings;
    // The number of recordings in use, and so the index of the next one to hand out. recordContent
    // raises it and renderFiltered lowers it on each of its ways out after that.
    std::size_t recordingDepth = 0;
    // Render targets of filter passes, least recently handed out first; one held only here is free.
    std::vector<std::shared_ptr<ConcreteTexture>> passTargets;
    // Set once a frame has been drawn to the window. A software GPU compiles each program at its
    // first draw, a few ms each: the first frame, which a start waits for, leaves the white program
    // (a saving per pixel) to the frames after it and draws white batches with the basic one.
    bool frameDrawn = false;

    // Makes the programs, buffers and white texture. It runs at construction and again after a
    // context loss, and overwrites the names without deleting them, so destroy() has to come first
    // the second time.
    void create()
    {
        basic = gl::GlProgram(gl::shaders::VERTEX, gl::shaders::BASIC);
        basicWhite = gl::GlProgram(gl::shaders::VERTEX, gl::shaders::BASIC_WHITE);
        colorMatrix = gl::GlProgram(gl::shaders::VERTEX, gl::shaders::COLOR_MATRIX);
        blur = gl::GlProgram(gl::shaders::VERTEX, gl::shaders::BLUR);
        glow = gl::GlProgram(gl::shaders::VERTEX, gl::shaders::GLOW);
        VESK_GL(glGenBuffers(1, &vertexBuffer));
        VESK_GL(glGenBuffers(1, &indexBuffer));
        std::vector<GLushort> indices(MAX_QUADS * 6);
        for (std::size_t q = 0; q < MAX_QUADS; ++q) {
            // Corners go top left, top right, bottom left, bottom right, so quad 1 gets the
            // indices 4 5 6 and 5 7 6. The last quad ends at 16383 * 4 - 1 = 65531, which still
            // fits in 16 bits.
            const auto v = static_cast<GLushort>(q * 4);
            const GLushort quad[] = {v,
                                     static_cast<GLushort>(v + 1),
                                     static_cast<GLushort>(v + 2),
                                     static_cast<GLushort>(v + 1),
                                     static_cast<GLushort>(v + 3),
                                     static_cast<GLushort>(v + 2)};
            std::copy(std::begin(quad), std::end(quad), indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        VESK_GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
        VESK_GL(glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                             GL_STATIC_DRAW));
        VESK_GL(glGenTextures(1, &white));
        VESK_GL(glBindTexture(GL_TEXTURE_2D, white));
        // Stands in for the texture of untextured quads, so that they go through the same batching
        // and draw path as textured ones.
        const std::uint8_t pixel[] = {255, 255, 255, 255};
        VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        VESK_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel));
    }

    // Frees (or, after a real loss, only forgets) the GL names.
    void destroy(bool deleteNames)
    {
        if (deleteNames) {
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
            glDeleteTextures(1, &white);
            basic = {};
            basicWhite = {};
            colorMatrix = {};
            blur = {};
            glow = {};
        } else {
            basic.forget();
            basicWhite.forget();
            colorMatrix.forget();
            blur.forget();
            glow.forget();
        }
        // GL ignores the deletion of name 0, so a second destroy() does no harm. Pending vertices
        // are dropped because the texture they refer to may be gone as well.
        vertexBuffer = indexBuffer = white = 0;
        vertexCount = 0;
    }

    // `white`: every vertex colour of the batch is opaque white.
    [[nodiscard]] const gl::GlProgram& program(Effect::Kind kind, bool white) const
    {
        // `white` matters for the basic kind alone; the other kinds have a single program.
        switch (kind) {
        case Effect::Kind::ColorMatrix:
            return colorMatrix;
        case Effect::Kind::Blur:
            return blur;
        case Effect::Kind::Glow:
            return glow;
        case Effect::Kind::Basic:
            break;
        }
        return white ? basicWhite : basic;
    }
};

namespace {

// Sets how the bound texture is sampled.
void setTextureFilter(GLint filter)
{
    // The filter is a property of the texture object and outlasts the draw call, so flush() sets
    // linear again after a nearest draw.
    VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
    VESK_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
}

// The factors for Normal expect colours already multiplied by alpha: half-transparent red (0.5, 0,
// 0, 0.5) over white gives 0.5 + 1 * 0.5 = 1 for red and 0.5 for green and blue. Auto that reaches
// this point is drawn as Normal.
void applyBlend(BlendMode mode)
{
    glEnable(GL_BLEND);
    switch (mode) {
    case BlendMode::Add:
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case BlendMode::Multiply:
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Auto:
    case BlendMode::Normal:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

// Free pass targets kept beyond those in use.
constexpr std::size_t SPARE_PASS_TARGETS = 4;

// The nine-tap blur of a radius in pixels: its spread and the distance between taps.
struct BlurTaps {
    // Has to be declared before step, whose initialiser reads it: members are initialised in the
    // order of declaration.
    float sigma;
    float step;

    // A radius of 8 gives sigma 4 and step 3, so the farthest tap lies 12 pixels out. A radius of
    // 1 or less gives sigma 0.5 and step 1, reaching 4 pixels; the lower bound on sigma also keeps
    // blurPass from dividing by zero.
    explicit BlurTaps(float radius) : sigma(std::max(radius / 2, 0.5f)), step(std::max(1.0f, sigma * 3 / 4))
    {
    }
    // How far in whole pixels the farthest tap reads, bilinear neighbour included.
    [[nodiscard]] float reach() const { return std::ceil(4 * step); }
};

// A rectangle widened outwards to whole pixels of a target with ppx x ppy pixels per point.
struct PixelArea {
    Rectangle area;
    int width = 0;
    int height = 0;

    // With 2 pixels per point, a span from 1.3 to 3.3 starts at floor(2.6) / 2 = 1 and takes
    // ceil(4.6) = 5 pixels, so the area runs from 1 to 3.5. The area is worked out from the
    // limited size: hitting a maximum crops the right or bottom and leaves the scale alone.
    PixelArea(const Rectangle& r, float ppx, float ppy, int maxWidth, int maxHeight)
    {
        const float left = std::floor(r.x * ppx) / ppx;
        const float top = std::floor(r.y * ppy) / ppy;
        width = std::min(maxWidth, static_cast<int>(std::ceil((r.right() - left) * ppx)));
        height = std::min(maxHeight, static_cast<int>(std::ceil((r.bottom() - top) * ppy)));
        area = {left, top, static_cast<float>(width) / ppx, static_cast<float>(height) / ppy};
    }
};

Rectangle padded(const Rectangle& r, float x, float y)
{
    return {r.x - x, r.y - y, r.width + 2 * x, r.height + 2 * y};
}

// Where a target's pixels lie: pixel x = (x - x0) * sx, pixel y = (y - y0) * sy.
struct PixelGrid {
    float x0, sx, y0, sy;
};

// Allowance in pixels for float rounding. It is far less than the half texel by which a nearest
// read would have to be off to pick a neighbour.
constexpr float TEXEL_SLACK = 1.0f / 1024;

bool whole(float v)
{
    return std::abs(v - std::round(v)) <= TEXEL_SLACK;
}

// Whether pixels p0..p1 show texels t0..t1 one to one with texel centres on pixel centres, in
// either direction.
bool oneToOne(float p0, float p1, float t0, float t1)
{
    // Pixels 10..20 showing texels 0..10 differ by a whole 10, so they match. Mirrored, with
    // texels 10..0, the sum 10 + 10 is the value that has to be whole. Pixels 10.5..20.5 fail,
    // since linear sampling would blend two texels there.
    const float pixels = p1 - p0;
    const float texels = t1 - t0;
    return std::abs(std::abs(pixels) - std::abs(texels)) <= TEXEL_SLACK &&
           whole(pixels * texels >= 0 ? p0 - t0 : p0 + t0);
}

// Whether every quad of a batch (corners in the order top left, top right, bottom left, bottom
// right) is an upright rectangle showing its texels one to one on whole pixels: then nearest
// sampling reads exactly what linear sampling would, for less work.
bool texelsOnPixels(const Vertex* v, std::size_t count, const PixelGrid& grid, int width, int height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    for (const Vertex* end = v + count; v != end; v += 4) {
        const Vertex& a = v[0];
        const Vertex& b = v[1];
        const Vertex& c = v[2];
        const Vertex& d = v[3];
        // The corners must share their edges exactly, both in position and in texture coordinates,
        // which rules out rotated and skewed quads. One failing quad settles it for the whole
        // batch, because the filter applies to the draw call.
        if (a.y != b.y || c.y != d.y || a.x != c.x || b.x != d.x || a.v != b.v || c.v != d.v || a.u != c.u ||
            b.u != d.u || !oneToOne((a.x - grid.x0) * grid.sx, (b.x - grid.x0) * grid.sx, a.u * w, b.u * w) ||
            !oneToOne((a.y - grid.y0) * grid.sy, (c.y - grid.y0) * grid.sy, a.v * h, c.v * h)) {
            return false;
        }
    }
    return true;
}

// What the vertex colours of a batch have in common.
struct BatchColours {
    bool white = true;
    bool opaque = true;

    // Alpha is the top byte of a colour: 0xFF00FF00 is opaque but not white, and 0x80FFFFFF is
    // neither. The scan stops at the first vertex that is not opaque, as both answers are then
    // false.
    BatchColours(const Vertex* v, std::size_t count)
    {
        for (const Vertex* end = v + count; v != end && opaque; ++v) {
            white = white && v->color == 0xFFFFFFFF;
            opaque = v->color >= 0xFF000000;
        }
        white = white && opaque;
    }
};

// The meaning of the 20 values depends on the kind, and kind 0 sets nothing. glUniform calls act
// on the program in use, so flush() calls glUseProgram before this.
void setEffectUniforms(const gl::GlProgram& program, const std::array<float, 20>& v, int kind)
{
    if (kind == 1) {
        // Row-major 4x5 into a column-major mat4 plus offsets scaled to 0..1.
        GLfloat m[16];
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                // The fifth column is skipped here and goes to uOffset. The value in row 0, column
                // 1 is v[1] and lands in m[4].
                m[col * 4 + row] = v[static_cast<std::size_t>(row * 5 + col)];
            }
        }
        glUniformMatrix4fv(program.uniform("uMatrix"), 1, GL_FALSE, m);
        glUniform4f(program.uniform("uOffset"), v[4] / 255, v[9] / 255, v[14] / 255, v[19] / 255);
    } else if (kind == 2) {
        // Filled by blurPass: the tap distance in texture coordinates, then the centre weight and
        // four weights going outwards.
        glUniform2f(program.uniform("uStep"), v[0], v[1]);
        glUniform1fv(program.uniform("uWeights"), 5, &v[2]);
    } else if (kind == 3) {
        // Filled by renderFiltered: colour as 0..1, alpha, then strength.
        glUniform4f(program.uniform("uGlowColor"), v[0], v[1], v[2], v[3]);
        glUniform1f(program.uniform("uStrength"), v[4]);
    }
}

} // namespace

Renderer::Renderer() : context_(std::make_shared<detail::GpuContext>()), impl_(std::make_unique<Impl>())
{
    // Starts at 0 so that a query that writes nothing, as happens without a context, ends in the
    // error below.
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    VESK_GL_CHECK("glGetIntegerv(GL_MAX_TEXTURE_SIZE)");
    if (max <= 0) {
        throw Error("Renderer: no current GL context");
    }
    context_->maxTextureSize = max;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    context_->bgraUpload = extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
    impl_->create();
    states_.reserve(64);
    // The root state, which stays at the bottom of the stack so that states_.back() is valid
    // outside any push.
    states_.emplace_back();
}

// Textures held elsewhere can outlive the renderer. They are released while the context is still
// marked alive, and the mark they share is cleared last.
Renderer::~Renderer()
{
    for (const auto& weak : context_->textures) {
        if (const auto texture = weak.lock()) {
            texture->release();
        }
    }
    impl_->destroy(true);
    context_->alive = false;
}

int Renderer::maxTextureSize() const
{
    return context_->maxTextureSize;
}

std::chrono::steady_clock::duration Renderer::textureTime() const
{
    return context_->textureTime;
}

std::chrono::steady_clock::duration Renderer::drawTime() const
{
    return context_->drawTime;
}

// The time the textures spend meanwhile is taken off, as it already counts in textureTime. The
// result has to be kept in a named local: the timer runs until it is destroyed, so a discarded one
// would measure nothing.
gl::GlTime Renderer::glTime() const
{
    return gl::GlTime(context_->drawTime, &context_->textureTime);
}

namespace {

// A recording has no framebuffer, so the binding is left as it is while one is on top of the
// stack.
template <typename Target>
void bindTarget(const Target& t)
{
    if (t.recording < 0) {
        VESK_GL(glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer));
        VESK_GL(glViewport(t.vx, t.vy, t.vw, t.vh));
    }
}

} // namespace

void Renderer::pushTarget(const Target& target)
{
    // Pending quads belong to the target that is still on top, so they are drawn before the new
    // one is pushed. The timer starts after this because flush() times itself, and one around it
    // would add the same time to drawTime twice.
    flush();
    impl_->targets.push_back(target);
    const auto time = glTime();
    bindTarget(target);
}

void Renderer::popTarget()
{
    // Has to come before the pop, while the finished target is still the one flush() draws into.
    flush();
    impl_->targets.pop_back();
    if (!impl_->targets.empty()) {
        const auto time = glTime();
        bindTarget(impl_->targets.back());
    }
}

void Renderer::renderStage(Stage& stage, int drawableWidth, int drawableHeight)
{
    resetDrawCalls();
    const Rectangle vp =
        Stage::fitViewport(stage.stageWidth(), stage.stageHeight(), static_cast<float>(drawableWidth),
                           static_cast<float>(drawableHeight));
    Target screen;
    screen.area = {0, 0, stage.stageWidth(), stage.stageHeight()};
    screen.flipY = true;
    screen.vx = static_cast<GLint>(std::lround(vp.x));
    screen.vw = static_cast<GLint>(std::lround(vp.width));
    screen.vh = static_cast<GLint>(std::lround(vp.height));
    // Turns the distance from the top into GL's distance from the bottom: in a window 800 pixels
    // high, a viewport 50 down and 600 high starts at 800 - 50 - 600 = 150. Using the rounded
    // height keeps the top edge at the rounded vp.y.
    screen.vy = drawableHeight - static_cast<GLint>(std::lround(vp.y)) - screen.vh;
    clearScreen(stage.color(), screen, drawableWidth, drawableHeight);
    pushTarget(screen);
    renderObject(stage);
    popTarget();
    // Set after popTarget(), which draws the last batch, so that all of the first frame keeps to
    // the basic program.
    impl_->frameDrawn = true;
}

// Clears the whole drawable to black, then the stage's part to its colour, which leaves the
// margins black. The second clear needs the scissor because glClear ignores the viewport. For a
// black stage the first clear is enough.
void Renderer::clearScreen(std::uint32_t rgb, const Target& screen, int drawableWidth, int drawableHeight)
{
    const auto time = glTime();
    VESK_GL(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    VESK_GL(glDisable(GL_SCISSOR_TEST));
    VESK_GL(glViewport(0, 0, drawableWidth, drawableHeight));
    VESK_GL(glClearColor(0, 0, 0, 1));
    VESK_GL(glClear(GL_COLOR_BUFFER_BIT));
    if (rgb != 0) {
        VESK_GL(glEnable(GL_SCISSOR_TEST));
        VESK_GL(glScissor(screen.vx, screen.vy, screen.vw, screen.vh));
        VESK_GL(glClearColor(static_cast<float>((rgb >> 16) & 0xFF) / 255,
                             static_cast<float>((rgb >> 8) & 0xFF) / 255,
                             static_cast<float>(rgb & 0xFF) / 255, 1));
        VESK_GL(glClear(GL_COLOR_BUFFER_BIT));
        VESK_GL(glDisable(GL_SCISSOR_TEST));
    }
}

Pixels Renderer::snapshotStage(Stage& stage)
{
    const int w = static_cast<int>(std::ceil(stage.stageWidth()));
    const int h = static_cast<int>(std::ceil(stage.stageHeight()));
    TempTarget temp(w, h);
    // Declared after the target, so it is destroyed first and the caller's framebuffer is bound
    // again before the temporary one is deleted.
    gl::GlStateGuard guard;
    pushTarget(temp.target({0, 0, static_cast<float>(w), static_cast<float>(h)}));
    const std::uint32_t rgb = stage.color();
    VESK_GL(glDisable(GL_SCISSOR_TEST));
    VESK_GL(glClearColor(static_cast<float>((rgb >> 16) & 0xFF) / 255,
                         static_cast<float>((rgb >> 8) & 0xFF) / 255, static_cast<float>(rgb & 0xFF) / 255,
                         1));
    VESK_GL(glClear(GL_COLOR_BUFFER_BIT));
    renderObject(stage);
    // The last batch is still pending here, and reading without this would miss it.
    flush();
    Pixels pixels = readBack(w, h);
    popTarget();
    return pixels;
}

Pixels Renderer::snapshot(DisplayObject& object)
{
    const Rectangle b = object.boundsIn(nullptr);
    // Bounds from 1.3 to 4.2 become a picture from 1 that is ceil(3.2) = 4 pixels wide. An object
    // without size still gets one transparent pixel, as a texture needs storage to be drawn into.
    const float left = std::floor(b.x);
    const float top = std::floor(b.y);
    const int w = std::max(1, static_cast<int>(std::ceil(b.right() - left)));
    const int h = std::max(1, static_cast<int>(std::ceil(b.bottom() - top)));
    TempTarget temp(w, h);
    gl::GlStateGuard guard;
    pushTarget(temp.target({left, top, static_cast<float>(w), static_cast<float>(h)}));
    clearTarget();
    const auto parent = object.parentRaw();
    // renderObject applies the object's own matrix, so the state starts from that of its parent.
    // Alpha starts at 1 and there is no clip: what the ancestors would add of these is left out.
    states_.push_back(
        {parent ? parent->transformationMatrixTo(nullptr) : Matrix{}, 1, BlendMode::Normal, nullptr, 0, -1});
    renderObject(object);
    flush();
    states_.pop_back();
    Pixels pixels = readBack(w, h);
    popTarget();
    return pixels;
}

// Reads the framebuffer that is bound, so the caller flushes first, and turns premultiplied
// colours into straight ones. Row 0 comes first, which is the top for targets that are not
// flipped.
Pixels Renderer::readBack(int width, int height) const
{
    Pixels out{
        width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
    {
        const auto time = glTime();
        VESK_GL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
        VESK_GL(glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data()));
    }
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        if (a != 0 && a != 255) {
            for (std::size_t c = 0; c < 3; ++c) {
                // Half of a is added to round to nearest: 64 at alpha 128 gives (64 * 255 + 64) /
                // 128 = 128. Colours can exceed their alpha, for example after additive blending,
                // hence the limit of 255. Alpha 0 is left out, which also avoids dividing by it.
                out.rgba[i + c] =
                    static_cast<std::uint8_t>(std::min(255u, (out.rgba[i + c] * 255u + a / 2) / a));
            }
        }
    }
    return out;
}

// The quick path for a single quad without an effect. It joins the open batch if nothing that
// needs a new draw call has changed, then writes the moved vertices straight into the array.
void Renderer::appendQuad(const std::array<Vertex, 4>& local, const Texture* texture, const Matrix& m,
                          float alpha)
{
    Impl& impl = *impl_;
    const State& s = states_.back();
    const GLuint name = texture ? texture->root().glName() : impl.white;
    // An empty batch is opened anew even when the fields seem to match, since they may be left
    // over from one already drawn.
    if (impl.vertexCount == 0 || impl.vertexCount + 4 > MAX_QUADS * 4 || name != impl.batchTexture ||
        s.blend != impl.batchBlend || s.clipId != impl.batchClipId || impl.batchEffect) {
        openQuadBatch(name, texture);
    }
    // Taken after the batch has been opened, because opening flushes and sets vertexCount back to
    // 0.
    Vertex* out = impl.vertices.get() + impl.vertexCount;
    transformQuad(local, m, out);
    if (alpha < 1) {
        for (std::size_t i = 0; i < 4; ++i) {
            out[i].color = scaleColor(out[i].color, alpha);
        }
    }
    impl.vertexCount += 4;
}

void Renderer::renderObject(DisplayObject& child)
{
    if (!child.visible() || child.alpha() <= 0 || child.disposed()) {
        return;
    }
    // Without a filter or a blend mode of its own, a quad needs nothing from the state but matrix
    // and alpha, so these are multiplied on the spot and the state stays untouched.
    if (!child.filter() && child.blendMode() == BlendMode::Auto) {
        if (const Quad* quad = child.asQuad()) {
            // Plain meshes go straight into the batch.
            const State& top = states_.back();
            appendQuad(quad->vertices(), quad->texture(), concat(top.matrix, child.transformationMatrix()),
                       top.alpha * child.alpha());
            return;
        }
    }
    // The top state is changed in place and put back, which is cheaper than a push.
    State& s = states_.back();
    // Saved by value, not by reference, since drawing the content may push states and move the
    // stack's storage.
    const Matrix matrix = s.matrix;
    const float alpha = s.alpha;
    const BlendMode blend = s.blend;
    const ColorMatrixFilter* colorMatrix = s.colorMatrix;
    s.matrix = concat(matrix, child.transformationMatrix());
    s.alpha = alpha * child.alpha();
    renderContent(child, s);
    // Looked up again for the same reason: `s` may no longer point into the stack after
    // renderContent.
    State& after = states_.back();
    after.matrix = matrix;
    after.alpha = alpha;
    after.blend = blend;
    after.colorMatrix = colorMatrix;
}

void Renderer::renderChildren(std::span<const std::shared_ptr<DisplayObject>> children)
{
    // Every child leaves the state as it found it, so the parent's is read once.
    const ParentMatrix parent(states_.back().matrix);
    // A copy like the matrix above, as children may push states and move the storage it came from.
    const float parentAlpha = states_.back().alpha;
    const std::size_t count = children.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + PREFETCH_AHEAD < count) {
            // With a quad's vertices and texture.
            children[i + PREFETCH_AHEAD]->prefetchDrawnLines(2);
        }
        DisplayObject& child = *children[i];
        // The plain meshes of renderObject, without the call.
        if (child.plainMesh_ && child.alpha() > 0) {
            // Just plainMesh_ and alpha are tested on this path, so that flag has to rule out
            // whatever else renderObject checks: hidden or disposed objects, filters and blend
            // modes. quad_ must be set whenever the flag is.
            const Quad& quad = *child.quad_;
            appendQuad(quad.vertices(), quad.texture(), parent.apply(child.transformationMatrix()),
                       parentAlpha * child.alpha());
        } else {
            renderObject(child);
        }
    }
}

// Draws an object under the current matrix and alpha without applying its own, nor testing whether
// it is visible. Its blend mode and filter do take effect, on a copy of the state that is dropped
// afterwards.
void Renderer::renderObjectContent(DisplayObject& object)
{
    states_.push_back(states_.back());
    renderContent(object, states_.back());
    states_.pop_back();
}

// Changes blend and colorMatrix in `s` without putting them back; the two callers do that. The
// blend mode goes first because renderFiltered reads it from the state when it draws the result.
void Renderer::renderContent(DisplayObject& object, State& s)
{
    if (object.blendMode() != BlendMode::Auto) {
        s.blend = object.blendMode();
    }
    const FragmentFilter* filter = object.filter().get();
    if (!filter) {
        object.render(*this);
        return;
    }
    const auto* colorMatrix = dynamic_cast<const ColorMatrixFilter*>(filter);
    // A single quad can have its colours changed by the shader as it is drawn, which saves the
    // detour through a texture. Anything else has to be flattened first.
    if (colorMatrix && object.asQuad()) {
        s.colorMatrix = colorMatrix;
        object.render(*this);
    } else {
        renderFiltered(object);
    }
}

void Renderer::drawQuad(const std::array<Vertex, 4>& local, const Texture* texture)
{
    const State& s = states_.back();
    // The quick path of appendQuad carries no effect, so a quad under a colour matrix goes through
    // drawQuads, which attaches it.
    if (s.colorMatrix) {
        drawQuads(local, texture);
    } else {
        appendQuad(local, texture, s.matrix, s.alpha);
    }
}

// Order matters: flush() still needs the old batch's fields, which beginBatch overwrites, and
// beginBatch zeroes the texture size, which noteBatchTexture then fills in.
void Renderer::openQuadBatch(unsigned name, const Texture* texture)
{
    flush();
    beginBatch(name, texture ? texture->root().contentVersion() : 0,
               texture && !texture->root().premultiplied(), nullptr);
    noteBatchTexture(texture);
}

void Renderer::noteBatchTexture(const Texture* texture)
{
    if (texture) {
        // Sizes are those of the root because its GL texture is the one bound. Without a texture
        // they stay 0, and sampleNearest takes that as not known.
        impl_->batchTextureWidth = texture->root().pixelWidth();
        impl_->batchTextureHeight = texture->root().pixelHeight();
    }
}

// Copies the blend mode, effect and clip out of the caller's state. The batch can therefore be
// drawn after that state has been popped.
void Renderer::beginBatch(unsigned texture, std::uint64_t version, bool straight, const Effect* effect)
{
    Impl& impl = *impl_;
    const State& s = states_.back();
    impl.batchTexture = texture;
    impl.batchVersion = version;
    impl.batchStraight = straight;
    impl.batchTextureWidth = 0;
    impl.batchTextureHeight = 0;
    impl.batchBlend = s.blend;
    impl.batchEffect = effect ? std::optional<Effect>(*effect) : std::nullopt;
    impl.batchClipId = s.clipId;
    if (s.clipId != 0) {
        impl.batchClip = clips_[static_cast<std::size_t>(s.clipDepth)];
    }
}

void Renderer::drawQuads(std::span<const Vertex> local, const Texture* texture)
{
    const GLuint name = texture ? texture->root().glName() : impl_->white;
    const std::uint64_t version = texture ? texture->root().contentVersion() : 0;
    const bool straight = texture && !texture->root().premultiplied();
    if (const auto* cm = states_.back().colorMatrix) {
        const Effect effect{Effect::Kind::ColorMatrix, cm->matrix()};
        appendQuads(local, name, version, straight, &effect);
    } else {
        appendQuads(local, name, version, straight, nullptr);
    }
    noteBatchTexture(texture);
}

// Appends any number of quads under the current state. The vertex count must be a multiple of
// four, or a split at the end of the buffer would fall inside a quad.
void Renderer::appendQuads(std::span<const Vertex> local, unsigned texture, std::uint64_t version,
                           bool straight, const Effect* effect)
{
    Impl& impl = *impl_;
    const State& s = states_.back();
    // Effects are compared by value, so quads under equal colour matrices can share a draw call.
    const auto sameEffect = [&impl, effect] {
        return effect ? impl.batchEffect && *impl.batchEffect == *effect : !impl.batchEffect;
    };
    if (impl.vertexCount != 0 && (texture != impl.batchTexture || s.blend != impl.batchBlend ||
                                  s.clipId != impl.batchClipId || !sameEffect())) {
        flush();
    }
    if (impl.vertexCount == 0) {
        beginBatch(texture, version, straight, effect);
    }
    const Matrix m = s.matrix;
    const float alpha = s.alpha;
    // Fills the buffer, draws, and goes on. With 65528 of 65532 places taken, 12 vertices go in as
    // 4 and then 8. The batch fields still hold after the flush in between, as it resets the count
    // alone.
    for (std::size_t done = 0; done < local.size();) {
        if (impl.vertexCount == MAX_QUADS * 4) {
            flush();
        }
        const std::size_t count = std::min(MAX_QUADS * 4 - impl.vertexCount, local.size() - done);
        Vertex* out = impl.vertices.get() + impl.vertexCount;
        const Vertex* in = local.data() + done;
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = {m.a * in[i].x + m.c * in[i].y + m.tx, m.b * in[i].x + m.d * in[i].y + m.ty, in[i].u,
                      in[i].v, in[i].color};
        }
        if (alpha < 1) {
            for (std::size_t i = 0; i < count; ++i) {
                out[i].color = scaleColor(out[i].color, alpha);
            }
        }
        impl.vertexCount += count;
        done += count;
    }
}

// Ends the pending batch: drops it without a target, copies it into a recording, counts it in a
// dry run, or draws it. On each way out vertexCount is 0, which tells the append methods to begin
// a new batch.
void Renderer::flush()
{
    Impl& impl = *impl_;
    if (impl.vertexCount == 0 || impl.targets.empty()) {
        impl.vertexCount = 0;
        return;
    }
    // Tested before the dry run, so that filter contents are recorded and compared in a dry run
    // too.
    if (const int recording = impl.targets.back().recording; recording >= 0) {
        record(*impl.recordings[static_cast<std::size_t>(recording)]);
        impl.vertexCount = 0;
        return;
    }
    if (dryRun_) {
        ++drawCalls_;
        impl.vertexCount = 0;
        return;
    }
    const Target& t = impl.targets.back();
    const Effect effect = impl.batchEffect.value_or(Effect{});
    const BatchColours colours(impl.vertices.get(), impl.vertexCount);
    const bool basic = effect.kind == Effect::Kind::Basic;
    const gl::GlProgram& program = impl.program(effect.kind, basic && colours.white && impl.frameDrawn);
    // Looks through the vertices, so it runs before the timer starts and does not count as GL
    // time.
    const bool nearest = sampleNearest(t);
    const auto time = glTime();
    VESK_GL(glUseProgram(program.name()));
    const Projection p = t.projection();
    VESK_GL(glUniform4f(program.uniform("uProjection"), p.sx, p.sy, p.ox, p.oy));
    VESK_GL(glUniform1i(program.uniform("uTexture"), 0));
    // A location below 0 means that the program has no such uniform.
    if (const GLint straight = program.uniform("uStraight"); straight >= 0) {
        VESK_GL(glUniform1f(straight, impl.batchStraight ? 1.0f : 0.0f));
    }
    setEffectUniforms(program, effect.values, static_cast<int>(effect.kind));
    VESK_GL_CHECK("effect uniforms");
    VESK_GL(glActiveTexture(GL_TEXTURE0));
    VESK_GL(glBindTexture(GL_TEXTURE_2D, impl.batchTexture));
    if (nearest) {
        setTextureFilter(GL_NEAREST);
    }
    // Opaque colour over anything is itself.
    const bool normal = impl.batchBlend == BlendMode::Normal || impl.batchBlend == BlendMode::Auto;
    // With source alpha 1, Normal blending weighs the old pixel with 0, so replacing it gives the
    // same picture. Textured quads keep blending, as their texels may be transparent even where
    // the vertex colours are not.
    if (basic && normal && colours.opaque && impl.batchTexture == impl.white) {
        VESK_GL(glDisable(GL_BLEND));
    } else {
        applyBlend(impl.batchBlend);
    }
    if (impl.batchClipId != 0) {
        const Rectangle& c = impl.batchClip;
        const float sx = static_cast<float>(t.vw) / t.area.width;
        const float sy = static_cast<float>(t.vh) / t.area.height;
        const float x0 = static_cast<float>(t.vx) + (c.x - t.area.x) * sx;
        const float x1 = static_cast<float>(t.vx) + (c.right() - t.area.x) * sx;
        // GL counts scissor rows from the bottom. For an area 100 points high on 200 pixels with
        // vy = 0, a clip from y = 10 to 30 on a flipped target covers (100 - 30) * 2 = 140 up to
        // (100 - 10) * 2 = 180.
        const float y0 = static_cast<float>(t.vy) +
                         (t.flipY ? (t.area.bottom() - c.bottom()) * sy : (c.y - t.area.y) * sy);
        const float y1 = static_cast<float>(t.vy) +
                         (t.flipY ? (t.area.bottom() - c.y) * sy : (c.bottom() - t.area.y) * sy);
        const auto ix0 = static_cast<GLint>(std::lround(x0));
        const auto iy0 = static_cast<GLint>(std::lround(y0));
        VESK_GL(glEnable(GL_SCISSOR_TEST));
        // Both edges are rounded and then subtracted, so clips that share an edge meet without gap
        // or overlap. An empty intersection could give a negative size, which glScissor rejects,
        // hence the limit at 0.
        VESK_GL(glScissor(ix0, iy0, std::max<GLint>(0, static_cast<GLint>(std::lround(x1)) - ix0),
                          std::max<GLint>(0, static_cast<GLint>(std::lround(y1)) - iy0)));
    } else {
        VESK_GL(glDisable(GL_SCISSOR_TEST));
    }
    VESK_GL(glBindBuffer(GL_ARRAY_BUFFER, impl.vertexBuffer));
    // New storage per batch lets the driver keep the old data for draws still under way instead of
    // waiting for them.
    VESK_GL(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(impl.vertexCount * sizeof(Vertex)),
                         impl.vertices.get(), GL_STREAM_DRAW));
    VESK_GL(glEnableVertexAttribArray(gl::GlProgram::POSITION));
    VESK_GL(glEnableVertexAttribArray(gl::GlProgram::TEXCOORD));
    VESK_GL(glEnableVertexAttribArray(gl::GlProgram::COLOR));
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // With a buffer bound, the last argument is a byte offset into it and not an address. The
    // colour's bytes are normalised, so 255 arrives as 1.0.
    VESK_GL(glVertexAttribPointer(gl::GlProgram::POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, x))));
    VESK_GL(glVertexAttribPointer(gl::GlProgram::TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, u))));
    VESK_GL(glVertexAttribPointer(gl::GlProgram::COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, color))));
    // GlStateGuard does not cover this binding, so it is set for each draw.
    VESK_GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl.indexBuffer));
    // Four vertices take six indices: 3 quads are 12 vertices and 18 indices, read from the start
    // of the fixed index buffer.
    VESK_GL(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(impl.vertexCount / 4 * 6), GL_UNSIGNED_SHORT,
                           nullptr));
    if (nearest) {
        setTextureFilter(GL_LINEAR);
    }
    ++drawCalls_;
    impl.vertexCount = 0;
}

// Decides whether nearest sampling would give the same picture as linear. Blur and glow are ruled
// out, the white texture is nearest already, and surfaces drawn by filter passes have no size
// noted and stay linear.
bool Renderer::sampleNearest(const Target& t) const
{
    const Impl& impl = *impl_;
    const bool oneTap = !impl.batchEffect || impl.batchEffect->kind == Effect::Kind::ColorMatrix;
    if (!oneTap || impl.batchTexture == impl.white || impl.batchTextureWidth <= 0) {
        return false;
    }
    const float sx = static_cast<float>(t.vw) / t.area.width;
    const float sy = static_cast<float>(t.vh) / t.area.height;
    // On a flipped target rows count up from the bottom: with 2 pixels per point and an area
    // ending at 100, y = 30 is row (30 - 100) * -2 = 140. The viewport's own offset is left out,
    // as whole pixels do not change whether an edge falls on one.
    const PixelGrid grid =
        t.flipY ? PixelGrid{t.area.x, sx, t.area.bottom(), -sy} : PixelGrid{t.area.x, sx, t.area.y, sy};
    return texelsOnPixels(impl.vertices.get(), impl.vertexCount, grid, impl.batchTextureWidth,
                          impl.batchTextureHeight);
}

// Appends the pending batch, with positions relative to the recording's origin. The batches store
// no start index, so their vertices must stay in the same order as the batches for replay() to
// find them.
void Renderer::record(detail::FilterRecording& recording) const
{
    const Impl& impl = *impl_;
    const float ox = recording.originX;
    const float oy = recording.originY;
    detail::RecordedBatch batch{impl.batchTexture,
                                impl.batchVersion,
                                impl.batchStraight,
                                impl.batchBlend,
                                impl.batchEffect,
                                impl.batchClipId != 0,
                                {},
                                impl.vertexCount,
                                impl.batchTextureWidth,
                                impl.batchTextureHeight};
    if (batch.clipped) {
        batch.clip = {impl.batchClip.x - ox, impl.batchClip.y - oy, impl.batchClip.width,
                      impl.batchClip.height};
    }
    recording.batches.push_back(batch);
    const Vertex* in = impl.vertices.get();
    for (std::size_t i = 0; i < impl.vertexCount; ++i) {
        recording.vertices.push_back({in[i].x - ox, in[i].y - oy, in[i].u, in[i].v, in[i].color});
    }
}

// Adds a clip in the current object's coordinates, narrowed by the one around it. It becomes one
// upright rectangle in target coordinates, since that is what a scissor can cut.
void Renderer::pushClipRect(const Rectangle& local)
{
    State next = states_.back();
    Rectangle r = next.matrix.transform(local);
    if (next.clipDepth >= 0) {
        r = r.intersection(clips_[static_cast<std::size_t>(next.clipDepth)]);
    }
    next.clipDepth = static_cast<int>(clips_.size());
    // A fresh number per push. Two clips pushed one after the other can have the same depth but
    // different rectangles, and comparing depths would put their quads in one batch.
    next.clipId = nextClipId_++;
    clips_.push_back(r);
    states_.push_back(next);
}

void Renderer::popClipRect()
{
    // No flush is needed, because the pending batch holds its own copy of the rectangle.
    states_.pop_back();
    clips_.pop_back();
}

// Paints over what the texture already holds, without clearing it. The pushed state has no clip,
// so the one in force around the call does not cut the painting.
void Renderer::drawIntoTexture(ConcreteTexture& target, const Matrix& matrix, float alpha,
                               const std::function<void(Renderer&)>& paint)
{
    if (!target.renderTarget()) {
        throw Error("drawIntoTexture: not a render texture");
    }
    target.markChanged();
    // popTarget() binds the previous target just when there is one; the guard also covers a call
    // made outside any rendering.
    gl::GlStateGuard guard;
    // The area is in points: 256 pixels at scale 2 are 128 points wide.
    pushTarget({target.framebuffer(),
                {0, 0, static_cast<float>(target.pixelWidth()) / target.scale(),
                 static_cast<float>(target.pixelHeight()) / target.scale()},
                false,
                0,
                0,
                target.pixelWidth(),
                target.pixelHeight()});
    states_.push_back({matrix, alpha, BlendMode::Normal, nullptr, 0, -1});
    paint(*this);
    states_.pop_back();
    popTarget();
}

void Renderer::clearTarget() const
{
    const auto time = glTime();
    // glClear obeys the scissor, and one left on by an earlier clipped batch would leave old
    // pixels standing outside it.
    VESK_GL(glDisable(GL_SCISSOR_TEST));
    VESK_GL(glClearColor(0, 0, 0, 0));
    VESK_GL(glClear(GL_COLOR_BUFFER_BIT));
}

void Renderer::clearTexture(ConcreteTexture& target, std::uint32_t rgb, float alpha)
{
    // Pending quads may still sample the old content, so they are drawn before it is wiped.
    flush();
    target.markChanged();
    const auto time = glTime();
    gl::GlStateGuard guard;
    VESK_GL(glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer()));
    VESK_GL(glDisable(GL_SCISSOR_TEST));
    // Stored premultiplied like the other targets: 0xFF0000 at alpha 0.5 becomes (0.5, 0, 0, 0.5).
    VESK_GL(glClearColor(static_cast<float>((rgb >> 16) & 0xFF) / 255 * alpha,
                         static_cast<float>((rgb >> 8) & 0xFF) / 255 * alpha,
                         static_cast<float>(rgb & 0xFF) / 255 * alpha, alpha));
    VESK_GL(glClear(GL_COLOR_BUFFER_BIT));
}

// Draws a whole texture over the area as one quad. `straight` is false because rendered surfaces
// hold premultiplied colours. The flush at the end draws it before the caller removes the target
// or reuses the texture.
void Renderer::drawSurface(unsigned texture, std::uint64_t version, const Rectangle& area,
                           const Effect& effect)
{
    const std::array<Vertex, 4> quad = {Vertex{area.x, area.y, 0, 0, 0xFFFFFFFF},
                                        Vertex{area.right(), area.y, 1, 0, 0xFFFFFFFF},
                                        Vertex{area.x, area.bottom(), 0, 1, 0xFFFFFFFF},
                                        Vertex{area.right(), area.bottom(), 1, 1, 0xFFFFFFFF}};
    const bool basic = effect.kind == Effect::Kind::Basic;
    appendQuads(quad, texture, version, false, basic ? nullptr : &effect);
    flush();
}

// Runs the object's drawing with a recording as target, so no pixels are touched. The caller
// lowers recordingDepth when it is done with the result; until then nested filters get the next
// recording.
detail::FilterRecording& Renderer::recordContent(DisplayObject& object, const Matrix& matrix,
                                                 const Rectangle& area, int width, int height)
{
    Impl& impl = *impl_;
    if (impl.recordingDepth == impl.recordings.size()) {
        impl.recordings.push_back(std::make_unique<detail::FilterRecording>());
    }
    const std::size_t index = impl.recordingDepth++;
    // Remains valid when nested filters make the list grow, because the list holds pointers and
    // the recordings themselves stay in place.
    detail::FilterRecording& recording = *impl.recordings[index];
    recording.clear(0, 0);
    pushTarget({0, area, false, 0, 0, width, height, static_cast<int>(index)});
    states_.push_back({matrix, 1, BlendMode::Normal, nullptr, 0, -1});
    // Calls render directly, as going through renderObject would meet the filter again and recurse
    // without end. Alpha and blending start neutral here and are applied once, to the finished
    // result.
    object.render(*this);
    states_.pop_back();
    popTarget();
    return recording;
}

detail::FilterCache& Renderer::filterCache(DisplayObject& object)
{
    auto& cache = object.filterCache_;
    // GL names mean nothing to another renderer, so a cache that was made under a different
    // context is replaced.
    if (!cache || cache->context != context_.get()) {
        cache = std::make_unique<detail::FilterCache>();
        cache->context = context_.get();
    }
    return *cache;
}

void Renderer::replay(const detail::FilterRecording& recording, const Surface& into, const Rectangle& area)
{
    Impl& impl = *impl_;
    gl::GlStateGuard guard;
    // Starts at 0, 0 because renderFiltered has already moved the recording's origin to the corner
    // of the area. Pushing also flushes the caller's batch, whose fields are overwritten below.
    pushTarget(into.target({0, 0, area.width, area.height}));
    clearTarget();
    const Vertex* next = recording.vertices.data();
    for (const detail::RecordedBatch& batch : recording.batches) {
        impl.batchTexture = batch.texture;
        impl.batchVersion = batch.version;
        impl.batchStraight = batch.straight;
        impl.batchTextureWidth = batch.textureWidth;
        impl.batchTextureHeight = batch.textureHeight;
        impl.batchBlend = batch.blend;
        impl.batchEffect = batch.effect;
        // Any number but 0 turns the clip on. It cannot be mistaken for a real clip later, as the
        // batch is empty after the flush and the next quad begins a new one.
        impl.batchClipId = batch.clipped ? 1 : 0;
        impl.batchClip = batch.clip;
        // Fits, since a recorded batch was itself gathered in this buffer.
        std::copy_n(next, batch.vertexCount, impl.vertices.get());
        impl.vertexCount = batch.vertexCount;
        next += batch.vertexCount;
        flush();
    }
    popTarget();
}

void Renderer::blurPass(const Surface& from, const Surface& to, const Rectangle& area, float stepX,
                        float stepY, float radius)
{
    Effect blur{Effect::Kind::Blur, {}};
    const BlurTaps taps(radius);
    const float sigma = taps.sigma;
    const float step = taps.step;
    float total = 0;
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(i) * step;
        blur.values[static_cast<std::size_t>(2 + i)] = std::exp(-x * x / (2 * sigma * sigma));
        // The outer weights are used on both sides of the centre and count twice, so that the nine
        // taps add up to 1 and brightness is kept. For sigma 4 and step 3 the total is about 3.34,
        // which leaves the centre about 0.3.
        total += blur.values[static_cast<std::size_t>(2 + i)] * (i == 0 ? 1 : 2);
    }
    for (int i = 0; i < 5; ++i) {
        blur.values[static_cast<std::size_t>(2 + i)] /= total;
    }
    // From pixels to texture coordinates: a step of 3 on a source 300 wide is 0.01. The direction
    // that is not blurred has a factor of 0.
    blur.values[0] = stepX * step / static_cast<float>(from.width);
    blur.values[1] = stepY * step / static_cast<float>(from.height);
    gl::GlStateGuard guard;
    pushTarget(to.target(area));
    clearTarget();
    states_.push_back({Matrix{}, 1, BlendMode::Normal, nullptr, 0, -1});
    drawSurface(from.texture, 0, area, blur);
    states_.pop_back();
    popTarget();
}

// Hands out a target of exactly this size, reusing a free one if possible. Holding the returned
// pointer is what marks it as taken. Its old pixels are still there, so the passes clear it.
std::shared_ptr<ConcreteTexture> Renderer::passTarget(int width, int height)
{
    auto& pool = impl_->passTargets;
    const auto free = [](const std::shared_ptr<ConcreteTexture>& t) { return t.use_count() == 1; };
    const auto found = std::find_if(pool.begin(), pool.end(), [&](const auto& t) {
        return free(t) && t->pixelWidth() == width && t->pixelHeight() == height;
    });
    if (found != pool.end()) {
        // Moves it to the back, which keeps the list in order of last use.
        std::rotate(found, found + 1, pool.end());
        return pool.back();
    }
    // Drops the least recently used free targets beyond the spares.
    std::size_t spare = static_cast<std::size_t>(std::count_if(pool.begin(), pool.end(), free));
    // Goes from the front, the longest unused. Of 6 free targets, 3 are dropped and 3 stay, so the
    // new one makes four once it is free again.
    std::erase_if(pool, [&](const auto& t) {
        if (spare < SPARE_PASS_TARGETS || !free(t)) {
            return false;
        }
        --spare;
        return true;
    });
    pool.push_back(ConcreteTexture::create(*this, width, height, 1, true));
    ++passTargetsMade_;
    return pool.back();
}

void Renderer::redrawFilter(detail::FilterCache& cache, detail::FilterRecording& recording,
                            const Rectangle& area, int width, int height, const std::array<float, 2>& blur,
                            bool glow)
{
    ++filterRedraws_;
    if (!cache.content || cache.width != width || cache.height != height) {
        // Let go before asking for new ones, so that the old targets count as free and can be
        // trimmed or reused.
        cache.content.reset();
        cache.glow.reset();
        cache.content = passTarget(width, height);
        cache.width = width;
        cache.height = height;
    }
    cache.content->markChanged();
    replay(recording, Surface::of(*cache.content), area);
    if (glow) {
        if (!cache.glow) {
            cache.glow = passTarget(width, height);
        }
        cache.glow->markChanged();
        // Needed between the two passes alone; it goes back to the pool at the end of this block.
        // Blurring rows and then columns gives the full blur with nine reads per pixel and pass,
        // not 81.
        const auto horizontal = passTarget(width, height);
        horizontal->markChanged();
        blurPass(Surface::of(*cache.content), Surface::of(*horizontal), area, 1, 0, blur[0]);
        blurPass(Surface::of(*horizontal), Surface::of(*cache.glow), area, 0, 1, blur[1]);
        cache.glowVersion = cache.glow->contentVersion();
    } else {
        cache.glow.reset();
    }
    // A dry run draws nothing, so what it leaves must not be reused.
    cache.contentVersion = dryRun_ ? 0 : cache.content->contentVersion();
    cache.blur = blur;
    // The cache takes over what was just drawn for the next comparison, and its old storage goes
    // back for reuse. After this the caller must not read its recording as the current content.
    std::swap(cache.drawn, recording);
}

// Draws an object through its filter in three steps: record the content, redraw the cached
// textures if it differs from last time, then draw them into the current target.
void Renderer::renderFiltered(DisplayObject& object)
{
    // Copies, since recording the content pushes onto both stacks and may move their storage.
    const State s = states_.back();
    const Target t = impl_->targets.back();
    const FragmentFilter& filter = *object.filter();
    // What the object may draw into, in whole pixels of the current target.
    const float ppx = static_cast<float>(t.vw) / t.area.width;
    const float ppy = static_cast<float>(t.vh) / t.area.height;
    const Rectangle bounds =
        padded(s.matrix.transform(object.localBounds()), filter.paddingX(), filter.paddingY())
            .intersection(t.area);
    if (bounds.empty()) {
        return;
    }
    const PixelArea box(bounds, ppx, ppy, maxTextureSize(), maxTextureSize());

    const auto* glow = dynamic_cast<const GlowFilter*>(&filter);
    // In pixels, so a change of the target's scale also shows as a changed blur when the cache is
    // checked.
    const std::array<float, 2> blur =
        glow ? std::array{glow->options().blurX * ppx, glow->options().blurY * ppy} : std::array<float, 2>{};
    detail::FilterRecording& recording = recordContent(object, s.matrix, box.area, box.width, box.height);
    // The passes cover what was drawn, widened by as far as the filter reaches from it.
    const float reachX = glow ? BlurTaps(blur[0]).reach() / ppx : filter.paddingX();
    const float reachY = glow ? BlurTaps(blur[1]).reach() / ppy : filter.paddingY();
    const Rectangle reached = padded(recording.inkBounds(), reachX, reachY).intersection(box.area);
    // Nothing was drawn within reach, so there is nothing to show. The recording still has to be
    // given back.
    if (reached.empty()) {
        --impl_->recordingDepth;
        return;
    }
    const PixelArea pass(reached, ppx, ppy, box.width, box.height);
    const Rectangle area = pass.area;
    const int w = pass.width;
    const int h = pass.height;
    // Makes positions relative to the area. An object that has just moved by whole pixels then
    // gives the same recording, and its cached picture is used again.
    recording.moveOrigin(area.x, area.y);
    detail::FilterCache& cache = filterCache(object);
    // The colour matrix and the glow's colour, alpha and strength are not compared: they are
    // applied when the result is drawn, so animating them does not redraw the content.
    const bool current = cache.content && cache.width == w && cache.height == h && cache.blur == blur &&
                         cache.content->contentVersion() == cache.contentVersion &&
                         (!glow || (cache.glow && cache.glow->contentVersion() == cache.glowVersion)) &&
                         cache.drawn.sameContent(recording);
    if (!current) {
        redrawFilter(cache, recording, area, w, h, blur, glow != nullptr);
    }
    --impl_->recordingDepth;

    // The area is already in target coordinates, hence the identity matrix. The object's alpha and
    // blending and the clip around it apply here, to the flattened picture.
    states_.push_back({Matrix{}, s.alpha, s.blend, nullptr, s.clipId, s.clipDepth});
    const ConcreteTexture& content = *cache.content;
    if (const auto* cm = dynamic_cast<const ColorMatrixFilter*>(&filter)) {
        drawSurface(content.glName(), content.contentVersion(), area,
                    {Effect::Kind::ColorMatrix, cm->matrix()});
    } else if (glow) {
        const auto& o = glow->options();
        Effect glowEffect{Effect::Kind::Glow, {}};
        // 0x3366FF becomes 0.2, 0.4, 1.0.
        glowEffect.values[0] = static_cast<float>((o.color >> 16) & 0xFF) / 255;
        glowEffect.values[1] = static_cast<float>((o.color >> 8) & 0xFF) / 255;
        glowEffect.values[2] = static_cast<float>(o.color & 0xFF) / 255;
        glowEffect.values[3] = o.alpha;
        glowEffect.values[4] = o.strength;
        // Drawn before the content, so that the glow lies behind it.
        drawSurface(cache.glow->glName(), cache.glow->contentVersion(), area, glowEffect);
        drawSurface(content.glName(), content.contentVersion(), area, {});
    } else {
        drawSurface(content.glName(), content.contentVersion(), area, {});
    }
    states_.pop_back();
}

// Pending quads are drawn while their textures exist. The context is still alive here, so the
// names are really deleted, and the destroy(false) in restoreContext then finds them already 0.
void Renderer::simulateContextLoss()
{
    flush();
    for (const auto& weak : context_->textures) {
        if (const auto texture = weak.lock()) {
            texture->release();
        }
    }
    impl_->destroy(true);
    restoreContext();
}

void Renderer::restoreContext()
{
    // Names from a lost context are dropped without deletion, as in the new one they could belong
    // to other objects.
    impl_->destroy(false);
    impl_->create();
    std::vector<std::shared_ptr<ConcreteTexture>> live;
    for (const auto& weak : context_->textures) {
        if (auto texture = weak.lock()) {
            texture->forget();
            texture->allocate();
            live.push_back(std::move(texture));
        }
    }
    // A second pass, because a restore callback may draw with other textures, which need their
    // storage by then. Going over `live` keeps them from being freed meanwhile and is not
    // disturbed if a callback adds to the context's list.
    for (const auto& texture : live) {
        if (texture->restore_) {
            texture->restore_();
        }
    }
}

} // namespace vesk::engine
