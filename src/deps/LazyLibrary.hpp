#pragma once
// What the stand-ins of this folder share: opening their library on first use and looking up
// its functions, with the reason for a failure on standard error.

#include <dlfcn.h>

#include <cstdio>

namespace vesk::deps {

// The library's handle, never closed (its code may run until the process ends); null when it
// cannot be opened.
inline void* openLibrary(const char* library)
{
    void* const handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "vesk: cannot load %s: %s\n", library, reason ? reason : "unknown error");
    }
    return handle;
}

template <typename Function>
bool resolve(void* handle, const char* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function == nullptr) {
        std::fprintf(stderr, "vesk: %s has no %s\n", library, name);
    }
    return function != nullptr;
}

} // namespace vesk::deps
