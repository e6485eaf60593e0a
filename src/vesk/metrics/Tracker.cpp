#include "vesk/metrics/Tracker.hpp"

#include "engine/app/Error.hpp"

namespace vesk::metrics {

namespace {

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string Tracker::makeErrorReport(const std::exception& error, const std::string& divider)
{
    const auto* own = dynamic_cast<const engine::Error*>(&error);
    std::string report = own ? own->toString() : std::string("Error: ") + error.what();
    if (!own || own->stackTrace().empty()) {
        return report;
    }
    try {
        const auto& trace = own->stackTrace();
        bool matched = false;
        for (const auto& frame : trace.frames()) {
            if (!frame.file.empty() && frame.line > 0) {
                report += divider + baseName(frame.file) + ":" + std::to_string(frame.line);
                matched = true;
            }
        }
        if (!matched) {
            report += trace.toString();
        }
    } catch (...) {
        // The text built so far is the report.
    }
    return report;
}

std::string Tracker::makeUncaughtReport(const std::exception_ptr& error, const std::string& divider)
{
    if (!error) {
        return "UncaughtErrorEvent: null";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return makeErrorReport(e, divider);
    } catch (const std::string& text) {
        return "UncaughtErrorEvent: " + text;
    } catch (const char* text) {
        return "UncaughtErrorEvent: " + std::string(text ? text : "null");
    } catch (...) {
        return "UncaughtErrorEvent: unknown value";
    }
}

} // namespace vesk::metrics
