/*
 * Turns analytics calls into form-encoded hits and passes them to the configured sender. The send
 * methods do nothing while the tracking id is empty; otherwise they take the shared parameters
 * from commonForm, add their own fields and end in send. Services, ids, screen name and sizes live
 * in one process-wide state. The services have to be set before the first hit, because the client
 * id is chosen once and then kept. The error reports built here also feed the exception hit.
 */
#include "vesk/metrics/Tracker.hpp"

#include "vesk/BuildSettings.hpp"
#include "vesk/Constants.hpp"
#include "vesk/metrics/HitForm.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

namespace vesk::metrics {

std::optional<std::string> Tracker::currentTransactionId;
std::optional<std::string> Tracker::currentTransactionAffiliation;

namespace {

// Counted in UTF-16 units rather than bytes: a Japanese kana counts as 1 although it takes 3
// bytes.
constexpr std::size_t kExceptionUnits = 150;

struct State {
    TrackerServices services;
    // Made once from the services: the endpoint and the "av" value.
    std::string endpoint;
    std::string appVersionText;
    std::string trackingId;
    // Empty until the first clientId() call, then kept until reset(), even when the services are
    // replaced.
    std::optional<std::string> clientId;
    // The encoded parameters every hit starts with; made again when one of them changes.
    std::optional<std::string> commonPrefix;
    std::optional<std::string> screenName;
    std::optional<std::string> userAgent;
    // Set at the first Android attempt, so later sessions keep its outcome, including a missing
    // agent.
    bool androidAgentTried = false;
    int screenWidth = 0;
    int screenHeight = 0;
    int viewPortWidth = 0;
    int viewPortHeight = 0;
};

// Built on first use. Access takes no lock, so calls must not overlap between threads.
State& state()
{
    static State instance;
    return instance;
}

// "/ui/Page.cpp" gives "Page.cpp"; a path without a slash comes back whole.
std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first `units` UTF-16 units of UTF-8 text, never cutting a character (nor a surrogate pair).
std::string cutToUtf16Units(const std::string& text, std::size_t units)
{
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the character has. A byte that cannot lead, such as a
        // stray continuation byte, counts as one, so the loop still advances.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 1;
        // Four-byte characters need a surrogate pair in UTF-16. With `units` 3, "ab" and an emoji
        // are cut to "ab", since 2 + 2 exceeds 3; "a" and an emoji fit exactly.
        const std::size_t width = length == 4 ? 2 : 1;
        // The second test drops a last character whose bytes are incomplete.
        if (used + width > units || i + length > text.size()) {
            break;
        }
        used += width;
        i += length;
    }
    return text.substr(0, i);
}

std::string randomHex(int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < digits; ++i) {
        // The index has to stay within 0 to 15, the digits of kHex.
        out += kHex[utils::GameUtil::randomInt(16)];
    }
    return out;
}

// Gives the 8-4-4-4-12 shape of a UUID. The last group is 8 digits of the current time followed by
// 4 random ones, so ids made at different moments differ there as well.
std::string newClientId()
{
    using namespace std::chrono;
    const auto now = static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    // Eight hex digits and the terminating null; the mask below keeps the time to 32 bits so that
    // it fits.
    std::array<char, 9> time{};
    std::snprintf(time.data(), time.size(), "%08X", static_cast<unsigned>(now & 0xFFFFFFFFu));
    return randomHex(8) + "-" + randomHex(4) + "-" + randomHex(4) + "-" + randomHex(4) + "-" + time.data() +
           randomHex(4);
}

std::string loadClientId()
{
    auto& store = state().services.clientIdStore;
    if (!store) {
        return newClientId();
    }
    try {
        // An empty stored id counts as missing and is replaced by a new one.
        if (auto stored = store->readClientId(); stored && !stored->empty()) {
            return *stored;
        }
    } catch (...) {
        // After a failed read nothing is written, so an id that may still be in the store is not
        // overwritten.
        return newClientId();
    }
    const std::string id = newClientId();
    try {
        store->writeClientId(id);
    } catch (...) {
        // Kept for this run only.
    }
    return id;
}

// Empty text gives no parts, and a separator at the end adds no empty part: "10.3." gives "10" and
// "3".
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// Joins at most `count` parts; fewer parts than that are no error.
std::string join(const std::vector<std::string>& parts, std::size_t count, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size() && i < count; ++i) {
        out += (i ? separator : "") + parts[i];
    }
    return out;
}

// For model word "iPhone" and version "10.3.1" the system part reads "iPhone OS 10_3_1", the
// version part "10.3" and the WebKit number "602.3.12".
std::optional<std::string> iosUserAgent(const TrackerContext& context)
{
    const auto words = split(context.deviceModel, ' ');
    const std::string modelWord = words.empty() ? std::string() : words[0];
    const auto parts = split(context.osVersion, '.');
    const std::string cpu =
        (modelWord == "iPad" ? "OS " : "iPhone OS ") + join(parts, parts.size(), "_") + " like Mac OS X";
    int major = 0;
    for (const char c : parts.empty() ? std::string() : parts[0]) {
        // Stops at the first non-digit, and the bound on `major` keeps a long run of digits from
        // overflowing the int. An empty version leaves 0.
        if (c < '0' || c > '9' || major > 100000) {
            break;
        }
        major = major * 10 + (c - '0');
    }
    const char* webKit = major == 8 ? "600.1.4" : major == 9 ? "601.1.46" : "602.3.12";
    return "Mozilla/5.0 (" + modelWord + "; CPU " + cpu + ") AppleWebKit/" + webKit +
           " (KHTML, like Gecko) Version/" + join(parts, 2, ".") + "  Safari/602.1";
}

// All three build properties are required; with one missing the hits go out without an agent of
// their own.
std::optional<std::string> androidUserAgent(const TrackerContext& context)
{
    if (context.osReleaseVersion.empty() || context.productModel.empty() || context.buildId.empty()) {
        return std::nullopt;
    }
    return "Mozilla/5.0 (Linux; Android " + context.osReleaseVersion + "; " + context.productModel +
           " Build/" + context.buildId + ")";
}

// Encoded once and reused by later hits. Building it calls clientId(), so the first hit is what
// may read or write the id store. Whoever changes a value used here has to reset the cache.
const std::string& commonPrefix()
{
    auto& s = state();
    if (!s.commonPrefix) {
        HitForm form;
        form.add("v", "1");
        form.add("tid", s.trackingId);
        form.add("cid", Tracker::clientId());
        form.add("an", std::string(Constants::APP_NAME));
        form.add("av", s.appVersionText);
        form.add("ds", "app");
        s.commonPrefix = form.encode();
    }
    return *s.commonPrefix;
}

// The screen name is added per hit and stays out of the cached prefix, so changing screens does
// not rebuild it.
HitForm commonForm(const std::string& type)
{
    auto& s = state();
    HitForm form(commonPrefix());
    if (s.screenName) {
        form.add("cd", *s.screenName);
    }
    form.add("t", type);
    return form;
}

// Without a sender the hit is dropped. A standard exception from the sender is logged and goes no
// further, so analytics cannot break the calling code that way.
void send(const HitForm& form)
{
    auto& s = state();
    if (!s.services.sender) {
        return;
    }
    try {
        s.services.sender->post(s.endpoint, form.encode(), s.userAgent);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "network error: %s\n", e.what());
    }
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

void Tracker::setServices(TrackerServices services)
{
    auto& s = state();
    s.services = std::move(services);
    s.endpoint = s.services.endpoint.empty() ? "https://" + std::string(build::ANALYTICS_HOST) + "/collect"
                                             : s.services.endpoint;
    // Read from the stored services, as the parameter has been moved from by now.
    s.appVersionText = s.services.context.osWord + " " + s.services.context.appVersion;
    s.commonPrefix.reset();
}

void Tracker::reset()
{
    state() = State{};
    // The transaction fields are static members outside State, so they need clearing separately.
    currentTransactionId.reset();
    currentTransactionAffiliation.reset();
}

void Tracker::setTrackingId(const std::string& trackingId)
{
    state().trackingId = trackingId;
    state().commonPrefix.reset();
}

bool Tracker::trackerEnabled()
{
    return !state().trackingId.empty();
}

// The reference points into the shared state; copy the text if it has to outlive a reset().
const std::string& Tracker::clientId()
{
    auto& s = state();
    if (!s.clientId) {
        s.clientId = loadClientId();
    }
    return *s.clientId;
}

void Tracker::setScreenSize(int width, int height)
{
    state().screenWidth = width;
    state().screenHeight = height;
}

void Tracker::setViewPortSize(int width, int height)
{
    state().viewPortWidth = width;
    state().viewPortHeight = height;
}

const std::optional<std::string>& Tracker::currentScreenName()
{
    return state().screenName;
}

const std::optional<std::string>& Tracker::userAgent()
{
    return state().userAgent;
}

void Tracker::startSession()
{
    if (!trackerEnabled()) {
        return;
    }
    auto& s = state();
    const auto& context = s.services.context;
    // Another system word leaves the agent as it was, which is unset after a reset.
    if (context.osWord == "iOS") {
        s.userAgent = iosUserAgent(context);
    } else if (context.osWord == "Android" && !s.androidAgentTried) {
        s.androidAgentTried = true;
        s.userAgent = androidUserAgent(context);
    }
    // Set before commonForm, which copies the screen name into the hit.
    s.screenName = std::string(Constants::SCREEN_BOOT);
    HitForm form = commonForm("screenview");
    form.add("sc", "start");
    form.add("ul", "ja-jp");
    if (s.screenWidth > 0 && s.screenHeight > 0) {
        form.add("sr", sizeText(s.screenWidth, s.screenHeight));
    }
    if (s.viewPortWidth > 0 && s.viewPortHeight > 0) {
        form.add("vp", sizeText(s.viewPortWidth, s.viewPortHeight));
    }
    send(form);
}

// Only sends the closing hit; the state stays as it is.
void Tracker::endSession()
{
    if (!trackerEnabled()) {
        return;
    }
    HitForm form = commonForm("event");
    form.add("ec", "lifecycle");
    form.add("ea", "exit");
    form.add("sc", "end");
    send(form);
}

void Tracker::sendScreenView(const std::string& screenName)
{
    // Stored even with analytics off, so currentScreenName() still follows the screens.
    state().screenName = screenName;
    if (!trackerEnabled()) {
        return;
    }
    send(commonForm("screenview"));
}

void Tracker::sendEventLabel(const std::string& category, const std::string& action, const std::string& label)
{
    if (!trackerEnabled()) {
        return;
    }
    HitForm form = commonForm("event");
    form.add("ec", category);
    form.add("ea", action);
    if (!label.empty()) {
        form.add("el", label);
    }
    send(form);
}

void Tracker::sendEventValue(const std::string& category, const std::string& action, int value)
{
    if (!trackerEnabled()) {
        return;
    }
    HitForm form = commonForm("event");
    form.add("ec", category);
    form.add("ea", action);
    // A negative value, the default, means no value; 0 is sent.
    if (value >= 0) {
        form.add("ev", std::to_string(value));
    }
    send(form);
}

void Tracker::sendTiming(const std::string& category, const std::string& variableName, std::uint32_t time,
                         const std::optional<std::string>& label)
{
    if (!trackerEnabled()) {
        return;
    }
    HitForm form = commonForm("timing");
    form.add("utc", category);
    form.add("utv", variableName);
    form.add("utt", std::to_string(time));
    if (label && !label->empty()) {
        form.add("utl", *label);
    }
    send(form);
}

void Tracker::sendException(const std::string& description, bool fatalFlag)
{
    if (!trackerEnabled()) {
        return;
    }
    HitForm form = commonForm("exception");
    form.add("exd", cutToUtf16Units(description, kExceptionUnits));
    form.add("exf", fatalFlag ? "1" : "0");
    send(form);
}

void Tracker::sendTransaction()
{
    if (!trackerEnabled() || !currentTransactionId || currentTransactionId->empty()) {
        return;
    }
    HitForm form = commonForm("transaction");
    form.add("ti", *currentTransactionId);
    if (currentTransactionAffiliation && !currentTransactionAffiliation->empty()) {
        form.add("ta", *currentTransactionAffiliation);
    }
    send(form);
}

// Items carry the id of the current transaction, so it has to be set before and kept until the
// last item is sent.
void Tracker::sendItemPurchase(const std::string& sku, const std::string& itemName, std::uint32_t price,
                               std::uint32_t quantity, const std::string& category)
{
    if (!trackerEnabled() || !currentTransactionId || currentTransactionId->empty()) {
        return;
    }
    HitForm form = commonForm("item");
    form.add("ti", *currentTransactionId);
    form.add("ic", sku);
    form.add("in", itemName);
    form.add("ip", std::to_string(price));
    form.add("iq", std::to_string(quantity));
    form.add("iv", category);
    send(form);
}

void Tracker::reportUncaught(const std::exception_ptr& error)
{
    sendException(makeUncaughtReport(error), true);
}

// The tracking id is checked only here, so it has to be set before this call.
engine::Subscription Tracker::initGlobalErrorReport(engine::Application& application)
{
    if (!trackerEnabled()) {
        return {};
    }
    return application.addUncaughtErrorHandler(reportUncaught);
}

std::string Tracker::makeErrorReport(const std::exception& error, const std::string& divider)
{
    const auto* own = dynamic_cast<const engine::Error*>(&error);
    // Only the engine's own errors carry a stack trace; other exceptions end with this text.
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
        // Rethrowing is how the type behind an exception_ptr is found; the handlers below sort it.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return makeErrorReport(e, divider);
    } catch (const std::string& text) {
        return "UncaughtErrorEvent: " + text;
    } catch (const char* text) {
        // A thrown null pointer would be undefined behaviour in std::string, hence the test.
        return "UncaughtErrorEvent: " + std::string(text ? text : "null");
    } catch (...) {
        return "UncaughtErrorEvent: unknown value";
    }
}

} // namespace vesk::metrics
