/*
 * Turns uncaught exceptions and directly shown errors into alerts, and lets the player copy an
 * encoded report. The alert, clipboard and idle-mode services sit in one shared object that
 * initGlobalErrorReport or setServices fills. Until then alerts go to stderr and the other two
 * services are skipped.
 */
#include "vesk/errors/ErrorReporter.hpp"

#include "vesk/errors/DescribedError.hpp"
#include "vesk/errors/ReportCodec.hpp"
#include "vesk/metrics/Tracker.hpp"

#include "engine/app/Application.hpp"

#include <cstdio>

namespace vesk::errors {

namespace {

ErrorReporterServices& services()
{
    static ErrorReporterServices instance;
    return instance;
}

void openAlert(const std::string& message, const std::string& title, std::vector<AlertButton> buttons)
{
    // Without an alert service the text is printed and the buttons are dropped, so their callbacks
    // do not run.
    if (auto* alerts = services().alerts) {
        alerts->showAlert(message, title, std::move(buttons));
    } else {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    }
}

} // namespace

engine::Subscription ErrorReporter::initGlobalErrorReport(engine::Application& application,
                                                          IErrorAlerts& alerts)
{
    // The services are set before the handler is registered, so its first error can already open
    // an alert. They refer to the application and alerts without owning them; both must outlive
    // this use, until clearServices or setServices replaces it.
    setServices({&alerts,
                 [&application](const std::string& text) {
                     application.clipboard().clear();
                     if (!application.clipboard().setText(text)) {
                         std::fprintf(stderr, "clipboard refused the error report\n");
                     }
                 },
                 [&application] { application.setSystemIdleMode(engine::Application::IDLE_MODE_NORMAL); }});
    return application.addUncaughtErrorHandler(handleUncaught);
}

void ErrorReporter::setServices(ErrorReporterServices value)
{
    services() = std::move(value);
}

void ErrorReporter::clearServices()
{
    services() = {};
}

void ErrorReporter::handleUncaught(const std::exception_ptr& error)
{
    // Runs before the null check, so the idle mode is reset even when there is no exception to
    // show.
    if (services().resetIdleMode) {
        services().resetIdleMode();
    }
    // Rethrowing a null exception_ptr is undefined behaviour, so it must stop here.
    if (!error) {
        return;
    }
    // An exception_ptr hides its type, so it is rethrown to sort it: a DescribedError shows its
    // own texts, everything else becomes a tracker report under a general message.
    try {
        std::rethrow_exception(error);
    } catch (const DescribedError& described) {
        showError(described.what(), described.title(), described.description());
    } catch (...) {
        showException(metrics::Tracker::makeUncaughtReport(error, "\n"), "Error");
    }
}

void ErrorReporter::showError(const std::string& message, const std::string& title,
                              const std::optional<std::string>& description, std::function<void()> callback)
{
    std::vector<AlertButton> buttons;
    if (description) {
        buttons.push_back({"閉じる", true, {}});
        // The button keeps its own copy of the description, since the press may come after this
        // call has returned.
        buttons.push_back({"エラーデータをコピー", false, [text = *description] { copyReport(text); }});
    } else {
        buttons.push_back({"OK", true, std::move(callback)});
    }
    openAlert(message, title, std::move(buttons));
}

void ErrorReporter::showException(const std::string& description, const std::string& title)
{
    openAlert(APPLICATION_ERROR_MESSAGE, title,
              {{"閉じる", true, {}}, {"コピー", true, [description] { copyReport(description); }}});
}

void ErrorReporter::copyReport(const std::string& text)
{
    const std::string encoded = ReportCodec::encode(text);
    if (services().setClipboardText) {
        services().setClipboardText(encoded);
    }
    if (auto* alerts = services().alerts) {
        alerts->showCallout(COPIED_MESSAGE);
    }
}

} // namespace vesk::errors
