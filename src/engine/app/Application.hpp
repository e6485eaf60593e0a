#pragma once
// The running application as the game sees it: lifecycle events, version, directories, the system
// services (clipboard, browser, idle mode) and the uncaught-error hook.

#include "engine/app/CallbackList.hpp"
#include "engine/app/Clipboard.hpp"
#include "engine/app/ScreenSaver.hpp"
#include "engine/app/UrlOpener.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine {

// Data of the INVOKE event.
struct InvokeArguments {
    std::filesystem::path currentDirectory;
    std::vector<std::string> arguments;
};

class Application : public EventDispatcher {
public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* EXITING = "exiting";
    static constexpr const char* INVOKE = "invoke";

    static constexpr const char* IDLE_MODE_NORMAL = "normal";
    static constexpr const char* IDLE_MODE_KEEP_AWAKE = "keepAwake";

    struct Options {
        std::string version = "1.0.0";
        // Base of documents and app-storage; empty means the user's data folder.
        std::filesystem::path dataDirectory;
        // The packaged files; empty means "packaged" next to the executable.
        std::filesystem::path applicationDirectory;
        // Null services get the in-process stand-ins (memory clipboard, recording opener and flag).
        std::unique_ptr<Clipboard> clipboard;
        std::unique_ptr<UrlOpener> urlOpener;
        std::unique_ptr<ScreenSaver> screenSaver;
    };
    using UncaughtErrorHandler = std::function<void(const std::exception_ptr&)>;

    explicit Application(Options options);

    [[nodiscard]] const std::string& version() const { return version_; }
    // "$XDG_DATA_HOME/vesk", else "~/.local/share/vesk".
    [[nodiscard]] static std::filesystem::path defaultDataDirectory();
    [[nodiscard]] const std::filesystem::path& dataDirectory() const { return dataDirectory_; }
    [[nodiscard]] const std::filesystem::path& documentsDirectory() const { return documentsDirectory_; }
    [[nodiscard]] const std::filesystem::path& applicationDirectory() const { return applicationDirectory_; }
    [[nodiscard]] const std::filesystem::path& applicationStorageDirectory() const
    {
        return storageDirectory_;
    }
    // Creates documents and app-storage (owner-only) when missing; throws Error when it cannot.
    void createDirectories() const;
    // The file of a location: "app:/a/b" in the application directory, "app-storage:/a/b" in
    // app-storage, "file:///a/b" and "/a/b" as they stand. Nothing for other texts, and for "app:"
    // and "app-storage:" paths that would leave their directory.
    [[nodiscard]] std::optional<std::filesystem::path> resolveLocation(std::string_view location) const;

    [[nodiscard]] Clipboard& clipboard() { return *clipboard_; }
    [[nodiscard]] UrlOpener& urlOpener() { return *urlOpener_; }
    // Opens an https address in the browser; anything else is refused (false).
    bool openUrl(std::string_view url) { return urlOpener_->open(url); }

    // IDLE_MODE_NORMAL lets the screen sleep, IDLE_MODE_KEEP_AWAKE keeps it on; other values are ignored.
    void setSystemIdleMode(const std::string& mode);
    [[nodiscard]] const std::string& systemIdleMode() const { return idleMode_; }

    // Handlers run in installation order; one that throws does not stop the others.
    [[nodiscard]] Subscription addUncaughtErrorHandler(UncaughtErrorHandler handler);
    // Hands an error nobody caught to the handlers; with none, writes it to standard error.
    void reportUncaughtError(const std::exception_ptr& error);
    // The frame loop's error handler that forwards here.
    [[nodiscard]] std::function<void(std::exception_ptr)> uncaughtErrorSink();

    // Lifecycle: activate and deactivate dispatch only on a change of state.
    void activate();
    void deactivate();
    [[nodiscard]] bool active() const { return active_; }
    void invoke(InvokeArguments arguments);
    // Dispatches EXITING once, then calls the exit handler (the frame loop's quit); the process
    // then ends with `code` (a later call changes nothing).
    void exit(int code = 0);
    [[nodiscard]] int exitCode() const { return exitCode_; }
    void setExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }
    [[nodiscard]] bool exiting() const { return exiting_; }

private:
    std::string version_;
    std::filesystem::path dataDirectory_;
    std::filesystem::path documentsDirectory_;
    std::filesystem::path applicationDirectory_;
    std::filesystem::path storageDirectory_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<UrlOpener> urlOpener_;
    std::unique_ptr<ScreenSaver> screenSaver_;
    std::string idleMode_ = IDLE_MODE_NORMAL;
    CallbackList<const std::exception_ptr&> errorHandlers_;
    std::function<void()> exitHandler_;
    bool active_ = true;
    bool exiting_ = false;
    int exitCode_ = 0;
};

} // namespace vesk::engine
