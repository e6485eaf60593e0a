/*
 * Reads the GL state into members on construction and writes it back on destruction, so nested
 * guards unwind from the innermost outwards and the caller gets its bindings back.
 */
#include "engine/display/gl/GlStateGuard.hpp"

namespace vesk::engine::gl {

GlStateGuard::GlStateGuard()
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    blend_ = glIsEnabled(GL_BLEND);
    // Takes the RGB factors to stand for alpha too, as they do after glBlendFunc, which is also
    // the call that restores them.
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrc_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDst_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
    VESK_GL_CHECK("GlStateGuard save");
}

GlStateGuard::~GlStateGuard()
{
    // Restoring must not throw: errors here are left for the next checked call.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    (scissor_ ? glEnable : glDisable)(GL_SCISSOR_TEST);
    (blend_ ? glEnable : glDisable)(GL_BLEND);
    glBlendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(blendDst_));
    glUseProgram(static_cast<GLuint>(program_));
    // Binds on whichever texture unit is active now. The unit itself is not saved, so it must be
    // the same at both ends of the scope.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
}

} // namespace vesk::engine::gl
