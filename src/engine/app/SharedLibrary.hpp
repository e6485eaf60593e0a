#pragma once
// A shared library opened at run time rather than linked, so that a process maps it (and what it
// needs) only once it uses it, with typed look-ups of its functions.

#include <memory>
#include <mutex>
#include <optional>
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

// A table of a library's functions, made from its `Table::Files` on the first get() and kept; a
// table that cannot be made throws Error from get(), which tries again on its next call.
template <typename Table>
class OpenedOnFirstUse {
public:
    [[nodiscard]] std::shared_ptr<const Table> get()
    {
        const std::lock_guard lock(mutex_);
        if (!table_) {
            table_ = std::make_shared<const Table>(files_.value_or(Table::Files::installed()));
        }
        return table_;
    }

    // Makes get() open `files` from its next call, or the installed ones again with none.
    void useFiles(std::optional<typename Table::Files> files)
    {
        const std::lock_guard lock(mutex_);
        files_ = std::move(files);
        table_.reset();
    }

private:
    std::mutex mutex_;
    std::optional<typename Table::Files> files_;
    std::shared_ptr<const Table> table_;
};

} // namespace vesk::engine
