/*
 * Opens a library with dlopen and finds its symbols by name, turning either failure into an Error.
 */
#include "engine/app/SharedLibrary.hpp"

#include "engine/app/Error.hpp"

#include <dlfcn.h>

namespace vesk::engine {

SharedLibrary::SharedLibrary(std::string name) : name_(std::move(name))
{
    // RTLD_NOW binds the library's symbols here, so an unresolved one fails the constructor rather
    // than a later call.
    handle_ = ::dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = ::dlerror();
        throw Error("Can't load " + name_ + ": " + (reason ? reason : "unknown error"));
    }
}

void* SharedLibrary::find(const char* symbol) const
{
    void* const address = ::dlsym(handle_, symbol);
    if (address == nullptr) {
        throw Error("Can't load " + name_ + ": no " + symbol);
    }
    return address;
}

} // namespace vesk::engine
