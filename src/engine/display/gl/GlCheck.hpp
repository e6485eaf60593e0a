#pragma once
// GL headers for the backend files, and the check that Debug builds run after every GL call:
// an error raises vesk::engine::Error naming the call, file and line.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace vesk::engine::gl {

void checkError(const char* call, const char* file, int line);

} // namespace vesk::engine::gl

#ifdef NDEBUG
#define VESK_GL(call) call
#define VESK_GL_CHECK(what) ((void)0)
#else
#define VESK_GL(call)                                                                                        \
    do {                                                                                                     \
        call;                                                                                                \
        ::vesk::engine::gl::checkError(#call, __FILE__, __LINE__);                                           \
    } while (0)
#define VESK_GL_CHECK(what) ::vesk::engine::gl::checkError(what, __FILE__, __LINE__)
#endif
