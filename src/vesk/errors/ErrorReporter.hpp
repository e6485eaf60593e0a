#pragma once
// The one place where uncaught errors end: it shows the player an alert and, for an unexpected
// error, offers to copy a compact report to the clipboard for support.

#include "vesk/errors/IErrorAlerts.hpp"

#include "engine/app/Subscription.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace vesk::engine {
class Application;
} // namespace vesk::engine

namespace vesk::errors {

// What the reporter needs of the application; start-up hands them in once.
struct ErrorReporterServices {
    IErrorAlerts* alerts = nullptr;
    std::function<void(const std::string&)> setClipboardText;
    // Lets the screen dim and sleep again.
    std::function<void()> resetIdleMode;
};

class ErrorReporter {
public:
    ErrorReporter() = delete;

    static constexpr const char* APPLICATION_ERROR_MESSAGE =
        "アプリケーションエラーが発生しました。\nお手数ですが、エラー内容をクリップボードにコピーしてお問い合"
        "わせください。";
    static constexpr const char* COPIED_MESSAGE = "クリップボードにコピーしました。";

    // Installs the handler on the application's uncaught-error hook, after any installed before
    // (the analytics handler goes first), with the application's clipboard and idle mode. The
    // application and the alerts must outlive the subscription.
    [[nodiscard]] static engine::Subscription initGlobalErrorReport(engine::Application& application,
                                                                    IErrorAlerts& alerts);

    static void setServices(ErrorReporterServices services);
    static void clearServices();

    // The uncaught-error handler: idle mode back to normal, then the alert for the error.
    static void handleUncaught(const std::exception_ptr& error);

    // Without a description one "OK" button, which calls `callback`; with one, "閉じる" and a
    // copy button that keeps the alert open.
    static void showError(const std::string& message, const std::string& title,
                          const std::optional<std::string>& description = std::nullopt,
                          std::function<void()> callback = {});
    // The application-error alert; "コピー" copies the description and closes it.
    static void showException(const std::string& description, const std::string& title);
    // Puts the clipboard form of the text on the clipboard and shows the callout.
    static void copyReport(const std::string& text);
};

} // namespace vesk::errors
