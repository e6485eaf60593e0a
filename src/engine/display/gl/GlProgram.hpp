#pragma once
// A linked GLSL program with the renderer's attribute layout; move-only owner of the GL name.

#include "engine/display/gl/GlCheck.hpp"

#include <string>

namespace vesk::engine::gl {

class GlProgram {
public:
    // Attribute locations bound before linking.
    static constexpr GLuint POSITION = 0;
    static constexpr GLuint TEXCOORD = 1;
    static constexpr GLuint COLOR = 2;

    GlProgram() = default;
    GlProgram(const char* vertexSource, const char* fragmentSource);
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    [[nodiscard]] GLuint name() const { return name_; }
    [[nodiscard]] GLint uniform(const char* name) const;
    // Forgets the name without deleting it (the context that owned it is gone).
    void forget() { name_ = 0; }

private:
    GLuint name_ = 0;
};

} // namespace vesk::engine::gl
