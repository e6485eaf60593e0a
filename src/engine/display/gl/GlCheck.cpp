#include "engine/display/gl/GlCheck.hpp"

#include "engine/app/Error.hpp"

#include <cstdio>
#include <string>

namespace vesk::engine::gl {

void checkError(const char* call, const char* file, int line)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return;
    }
    // Drain the rest so the next check reports its own call.
    while (glGetError() != GL_NO_ERROR) {
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", error);
    throw Error(std::string("GL error ") + code + " in " + call + " at " + file + ":" + std::to_string(line));
}

} // namespace vesk::engine::gl
