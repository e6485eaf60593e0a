#pragma once
// The analytics client: builds Measurement Protocol hits (screen views, events, timings,
// exceptions, transactions) and sends them fire-and-forget. With an empty tracking id nothing is
// sent. It also gives the report text of an error, which the error alert and the exception hit share.

#include "vesk/metrics/IClientIdStore.hpp"
#include "vesk/metrics/IHitSender.hpp"
#include "vesk/metrics/TrackerContext.hpp"

#include "engine/app/Subscription.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class Application;
} // namespace vesk::engine

namespace vesk::metrics {

// What the tracker needs of the application; start-up hands them in before anything is sent.
struct TrackerServices {
    TrackerContext context;
    std::shared_ptr<IHitSender> sender;
    // Null: a new id for this run only.
    std::shared_ptr<IClientIdStore> clientIdStore;
    // The collection endpoint; empty means https on the build's analytics host, path "/collect".
    std::string endpoint;
};

class Tracker {
public:
    Tracker() = delete;

    static void setServices(TrackerServices services);
    // Forgets all state: services, id, client id, screen name, transaction and sizes.
    static void reset();

    static void setTrackingId(const std::string& trackingId);
    [[nodiscard]] static bool trackerEnabled();
    // The installation's id, fixed on first use from the "metrics" store.
    [[nodiscard]] static const std::string& clientId();

    static void setScreenSize(int width, int height);
    static void setViewPortSize(int width, int height);
    [[nodiscard]] static const std::optional<std::string>& currentScreenName();
    [[nodiscard]] static const std::optional<std::string>& userAgent();

    static std::optional<std::string> currentTransactionId;
    static std::optional<std::string> currentTransactionAffiliation;

    static void startSession();
    static void endSession();
    static void sendScreenView(const std::string& screenName);
    static void sendEventLabel(const std::string& category, const std::string& action,
                               const std::string& label);
    static void sendEventValue(const std::string& category, const std::string& action, int value = -1);
    static void sendTiming(const std::string& category, const std::string& variableName, std::uint32_t time,
                           const std::optional<std::string>& label = std::nullopt);
    // The description is cut to 150 UTF-16 units, never inside a surrogate pair.
    static void sendException(const std::string& description, bool fatalFlag = true);
    static void sendTransaction();
    static void sendItemPurchase(const std::string& sku, const std::string& itemName, std::uint32_t price,
                                 std::uint32_t quantity, const std::string& category);

    // The uncaught-error handler: a fatal exception hit with the report of the error.
    static void reportUncaught(const std::exception_ptr& error);
    // Installs reportUncaught on the application's uncaught-error hook; with analytics off it
    // installs nothing and gives an empty subscription.
    [[nodiscard]] static engine::Subscription initGlobalErrorReport(engine::Application& application);

    // The error's text form, then for each stack frame with a file and a line: the divider, the
    // file's base name, ":" and the line, innermost first. With no such frame the raw trace text
    // follows; with no trace nothing does. A failure while reading the trace keeps what was built.
    [[nodiscard]] static std::string makeErrorReport(const std::exception& error,
                                                     const std::string& divider = "|");
    // The report of any thrown value: makeErrorReport for an exception, else the text form of
    // the uncaught value (a thrown text shows that text).
    [[nodiscard]] static std::string makeUncaughtReport(const std::exception_ptr& error,
                                                        const std::string& divider = "|");
};

} // namespace vesk::metrics
