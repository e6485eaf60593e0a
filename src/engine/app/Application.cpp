/*
 * Holds the state of the running application and turns changes to it into events. The constructor
 * settles the directories and fills in missing services, and the rest builds on both: locations
 * resolve against the directories, and the idle mode drives the screen saver. Errors nobody caught
 * go to the registered handlers or, without any, to standard error. The lifecycle calls set their
 * flags before they dispatch, so a listener sees the new state and a nested call does not dispatch
 * again.
 */
#include "engine/app/Application.hpp"

#include "engine/app/Error.hpp"

#include <cstdlib>
#include <iostream>
#include <system_error>

namespace vesk::engine {
namespace {

namespace fs = std::filesystem;

fs::path executableDirectory()
{
    std::error_code error;
    const auto exe = fs::read_symlink("/proc/self/exe", error);
    // Falls back to the working directory when the link cannot be read.
    return error ? fs::current_path() : exe.parent_path();
}

void createPrivateDirectory(const fs::path& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        throw Error("Cannot create directory " + path.string() + ": " + error.message());
    }
    // Replace sets the mode to owner access alone, also on a directory that existed before. Parent
    // directories created on the way are not changed.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
}

// The path inside base, or nothing when it is empty or climbs out of it.
std::optional<fs::path> inside(const fs::path& base, std::string_view relative)
{
    // Leading slashes must go first, because base / "/x" would yield "/x" and drop the base.
    while (!relative.empty() && relative.front() == '/') {
        relative.remove_prefix(1);
    }
    // Normalizing leaves ".." only at the front, so testing the first component is enough:
    // "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b" and is refused. This works
    // on the text alone; the file need not exist.
    const fs::path path = fs::path(relative).lexically_normal();
    if (relative.empty() || path.empty() || *path.begin() == "..") {
        return std::nullopt;
    }
    return base / path;
}

// Needs a non-null pointer, since rethrowing a null one is undefined; reportUncaughtError returns
// early for null.
std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// The initializers run in the order of the member declarations, and the documents and storage
// paths need dataDirectory_ to come before them. Given directories are made absolute, so a later
// change of working directory does not move them.
Application::Application(Options options)
    : version_(std::move(options.version)),
      dataDirectory_(options.dataDirectory.empty() ? defaultDataDirectory()
                                                   : fs::absolute(options.dataDirectory)),
      documentsDirectory_(dataDirectory_ / "documents"),
      applicationDirectory_(options.applicationDirectory.empty()
                                ? executableDirectory() / "packaged"
                                : fs::absolute(options.applicationDirectory)),
      storageDirectory_(dataDirectory_ / "app-storage"),
      clipboard_(options.clipboard ? std::move(options.clipboard) : std::make_unique<MemoryClipboard>()),
      urlOpener_(options.urlOpener ? std::move(options.urlOpener) : std::make_unique<RecordingUrlOpener>()),
      screenSaver_(options.screenSaver ? std::move(options.screenSaver)
                                       : std::make_unique<RecordingScreenSaver>())
{
}

fs::path Application::defaultDataDirectory()
{
    // XDG asks that a relative XDG_DATA_HOME be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "vesk";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "vesk";
    }
    return fs::temp_directory_path() / "vesk";
}

void Application::createDirectories() const
{
    createPrivateDirectory(documentsDirectory_);
    createPrivateDirectory(storageDirectory_);
}

std::optional<fs::path> Application::resolveLocation(std::string_view location) const
{
    // System calls end a path at the first NUL, so the file opened would differ from the text
    // checked here.
    if (location.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (location.starts_with("app:")) {
        return inside(applicationDirectory_, location.substr(4));
    }
    if (location.starts_with("app-storage:")) {
        return inside(storageDirectory_, location.substr(12));
    }
    if (location.starts_with("file://")) {
        location.remove_prefix(7);
    }
    if (location.starts_with("/")) {
        return fs::path(location).lexically_normal();
    }
    return std::nullopt;
}

void Application::setSystemIdleMode(const std::string& mode)
{
    if (mode != IDLE_MODE_NORMAL && mode != IDLE_MODE_KEEP_AWAKE) {
        return;
    }
    idleMode_ = mode;
    screenSaver_->setEnabled(mode == IDLE_MODE_NORMAL);
}

Subscription Application::addUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    return errorHandlers_.add(std::move(handler));
}

void Application::reportUncaughtError(const std::exception_ptr& error)
{
    if (!error) {
        return;
    }
    if (errorHandlers_.empty()) {
        std::cerr << "Uncaught error: " << describe(error) << '\n';
        return;
    }
    errorHandlers_.forEach([&error](const UncaughtErrorHandler& handler) {
        // Caught per handler so the next one still runs. The new error goes straight to standard
        // error, as reporting it through the handlers could repeat without end.
        try {
            handler(error);
        } catch (...) {
            std::cerr << "Uncaught error in an error handler: " << describe(std::current_exception()) << '\n';
        }
    });
}

std::function<void(std::exception_ptr)> Application::uncaughtErrorSink()
{
    // Captures this, so the returned function must not be called after the application is
    // destroyed.
    return [this](const std::exception_ptr& error) { reportUncaughtError(error); };
}

void Application::activate()
{
    // active_ starts out true, so activate() dispatches nothing until deactivate() has run once.
    if (!active_) {
        active_ = true;
        dispatchEventWith(ACTIVATE);
    }
}

void Application::deactivate()
{
    if (active_) {
        active_ = false;
        dispatchEventWith(DEACTIVATE);
    }
}

void Application::invoke(InvokeArguments arguments)
{
    dispatchEventWith(INVOKE, false, std::move(arguments));
}

void Application::exit(int code)
{
    // The first call fixes the code: exit(2) followed by exit(0) leaves 2. A listener of EXITING
    // that calls exit() again returns here.
    if (exiting_) {
        return;
    }
    exiting_ = true;
    exitCode_ = code;
    dispatchEventWith(EXITING);
    // Runs after the dispatch, so listeners have finished before the handler is called.
    if (exitHandler_) {
        exitHandler_();
    }
}

} // namespace vesk::engine
