#pragma once
// Saves the GL state that the renderer changes (framebuffer, viewport, scissor, blending,
// program, bound texture and buffer) and restores it at scope exit.

#include "engine/display/gl/GlCheck.hpp"

namespace vesk::engine::gl {

class GlStateGuard {
public:
    GlStateGuard();
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;
    ~GlStateGuard();

private:
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {};
    GLint scissorBox_[4] = {};
    GLboolean scissor_ = GL_FALSE;
    GLboolean blend_ = GL_FALSE;
    GLint blendSrc_ = GL_ONE;
    GLint blendDst_ = GL_ZERO;
    GLint program_ = 0;
    GLint texture_ = 0;
    GLint arrayBuffer_ = 0;
    GLfloat clearColor_[4] = {};
};

} // namespace vesk::engine::gl
