#pragma once
// A shared library opened at run time rather than linked, so that a process maps it (and what it
// needs) only once it uses it, with typed look-ups of its functions.

#include <string>

namespace vesk::engine {

class SharedLibrary {
public:
    // Opens the library by file name; throws Error "Can't load NAME: REASON".
    explicit SharedLibrary(std::string name);

    [[nodiscard]] const std::string& name() const { return name_; }

    // Sets `function` to the library's function `symbol`; throws Error "Can't load NAME: no SYMBOL".
    template <typename Function>
    void resolve(const char* symbol, Function& function) const
    {
        function = reinterpret_cast<Function>(find(symbol));
    }

private:
    [[nodiscard]] void* find(const char* symbol) const;

    std::string name_;
    // Never closed: threads may run the library's code until the process ends.
    void* handle_ = nullptr;
};

} // namespace vesk::engine
