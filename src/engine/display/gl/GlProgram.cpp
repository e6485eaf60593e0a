/*
 * Builds a GL program from two shader sources and owns its name. The constructor compiles both
 * shaders, fixes the attribute slots, links, and throws with the compile log or a link message on
 * failure. A name of 0 means nothing is owned, which is how moves hand the program over without a
 * double delete.
 */
#include "engine/display/gl/GlProgram.hpp"

#include "engine/app/Error.hpp"

#include <utility>
#include <vector>

namespace vesk::engine::gl {

namespace {

GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    VESK_GL_CHECK("glCreateShader");
    VESK_GL(glShaderSource(shader, 1, &source, nullptr));
    VESK_GL(glCompileShader(shader));
    // A failed compile raises no GL error, so the status has to be asked for.
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        throw Error(std::string("Shader compile failed: ") + log.data());
    }
    return shader;
}

} // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    name_ = glCreateProgram();
    VESK_GL(glAttachShader(name_, vs));
    VESK_GL(glAttachShader(name_, fs));
    // Attribute slots take effect at linking, so they must be bound before it.
    VESK_GL(glBindAttribLocation(name_, POSITION, "aPosition"));
    VESK_GL(glBindAttribLocation(name_, TEXCOORD, "aTexCoord"));
    VESK_GL(glBindAttribLocation(name_, COLOR, "aColor"));
    VESK_GL(glLinkProgram(name_));
    // GL keeps attached shaders until the program itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(name_, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The destructor does not run when the constructor throws, so the program is deleted here.
        glDeleteProgram(name_);
        name_ = 0;
        throw Error("Shader program link failed");
    }
}

GlProgram::GlProgram(GlProgram&& other) noexcept : name_(std::exchange(other.name_, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept
{
    if (this != &other) {
        if (name_) {
            glDeleteProgram(name_);
        }
        name_ = std::exchange(other.name_, 0);
    }
    return *this;
}

GlProgram::~GlProgram()
{
    if (name_) {
        glDeleteProgram(name_);
    }
}

// Gives -1 for a name that is not an active uniform; GL ignores values set there.
GLint GlProgram::uniform(const char* name) const
{
    return glGetUniformLocation(name_, name);
}

} // namespace vesk::engine::gl
