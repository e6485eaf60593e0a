/*
 * Gives the game a single access point to device data, stored texts and billing. The constructor
 * registers the object in instance_ and the destructor clears it, so one bridge exists at a time,
 * whether start-up made it or inst did. Device and storage calls go straight to platform_. Billing
 * needs initPurchase first: it opens the context and routes status reports to onPurchaseReport,
 * and until then the other purchase calls answer null.
 */
#include "vesk/platform/PlatformUtil.hpp"

#include "vesk/errors/MultipleInstanciationError.hpp"
#include "vesk/platform/PlatformUtilFallback.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"
#include "native/platformutil/LinuxPlatformContext.hpp"

namespace vesk::platform {

// Does not own the bridge; the owner is whoever holds the object, or the static inside inst.
PlatformUtil* PlatformUtil::instance_ = nullptr;

PlatformUtil::PlatformUtil(System system, std::unique_ptr<native::IPlatformContext> platform,
                           PurchaseOpener openPurchase, external::StatusDrain& drain, external::LogSink log)
    : system_(system), platform_(std::move(platform)), openPurchase_(std::move(openPurchase)), drain_(drain),
      log_(std::move(log))
{
    // Throwing here skips the destructor body, so instance_ still points to the first bridge.
    if (instance_ != nullptr) {
        throw errors::MultipleInstanciationError();
    }
    instance_ = this;
}

PlatformUtil::~PlatformUtil()
{
    // The routed handler captures this, so it must be replaced before the object goes. Without a
    // purchase context no route was ever set.
    if (purchase_) {
        drain_.setRoute(native::IPurchaseContext::kContextName, {});
    }
    instance_ = nullptr;
}

PlatformUtil& PlatformUtil::inst()
{
    if (instance_ != nullptr) {
        return *instance_;
    }
    // The drain is made first so that it outlives the bridge made here.
    auto& drain = external::StatusDrain::process();
    static std::unique_ptr<PlatformUtil> made;
    // The constructor sets instance_ while make runs, so later calls return at the top.
    made =
        make(hostManufacturer(), engine::Application::defaultDataDirectory() / kStorageSubdirectory, drain);
    return *made;
}

bool PlatformUtil::exists()
{
    return instance_ != nullptr;
}

// Chosen when compiling. Of these texts systemFor recognises just "Linux"; the other three give
// System::Other and so the fallback.
std::string PlatformUtil::hostManufacturer()
{
#if defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "Mac";
#else
    return "Unknown";
#endif
}

// Searches for a part of the text, by case, and the first match wins: "Android Linux" gives
// Android because that test comes before Linux.
PlatformUtil::System PlatformUtil::systemFor(const std::string& manufacturer)
{
    if (manufacturer.find("Android") != std::string::npos) {
        return System::Android;
    }
    if (manufacturer.find("iOS") != std::string::npos) {
        return System::Ios;
    }
    if (manufacturer.find("Linux") != std::string::npos) {
        return System::Linux;
    }
    return System::Other;
}

std::unique_ptr<PlatformUtil> PlatformUtil::make(const std::string& manufacturer,
                                                 const std::filesystem::path& storageDirectory,
                                                 external::StatusDrain& drain)
{
    if (systemFor(manufacturer) != System::Linux) {
        // This machine has no native iOS or Android context.
        return std::make_unique<PlatformUtilFallback>(drain);
    }
    // An existing directory is fine here; a failure to create one throws.
    std::filesystem::create_directories(storageDirectory);
    return std::make_unique<PlatformUtil>(
        System::Linux, std::make_unique<native::LinuxPlatformContext>(storageDirectory.string()), nullptr,
        drain);
}

// Needs a non-null platform_, as do the storage and UIID calls below. PlatformUtilFallback passes
// null and overrides all of them.
native::DeviceInfo PlatformUtil::getDeviceInfo()
{
    native::DeviceInfo record;
    platform_->getDeviceInfo(record);
    return record;
}

std::optional<std::string> PlatformUtil::getDefaults(const std::string& key)
{
    return platform_->getDefaults(key);
}

void PlatformUtil::setDefaults(const std::vector<native::DefaultsRecord>& records)
{
    platform_->setDefaults(records);
}

void PlatformUtil::clearDefaults()
{
    platform_->clearDefaults();
}

std::optional<std::string> PlatformUtil::getUIID()
{
    return platform_->getUIID();
}

std::optional<int> PlatformUtil::initPurchase(PurchaseCallback callback, const PurchaseParam& param)
{
    if (!storeSystem()) {
        return std::nullopt;
    }
    // Checked before anything is opened or stored, so a failed call leaves the earlier callback
    // and route as they were.
    if (system_ == System::Android && (!param.key || param.key->empty())) {
        throw engine::Error("initPurchase key is null");
    }
    // An open context is reused by later calls, which replace just the callback. If the opener
    // gave null, the next call tries again.
    if (!purchase_ && openPurchase_) {
        purchase_ = openPurchase_();
    }
    if (!purchase_) {
        return std::nullopt;
    }
    purchaseCallback_ = std::move(callback);
    // The route is in place before init, so reports that init causes already find their receiver.
    drain_.setRoute(
        native::IPurchaseContext::kContextName,
        [this](const std::string& code, const std::string& level) { onPurchaseReport(code, level); });
    if (system_ == System::Ios) {
        return 0;
    }
    // Only Android gets this far, and its key was checked above.
    return purchase_->init(*param.key);
}

void PlatformUtil::onPurchaseReport(const std::string& code, const std::string& level)
{
    // For example, code "LOG_A" with level "1" is logged as "purchase: LOG_A 1" and does not reach
    // the callback. Other codes go to the callback and are not logged here.
    if (code.starts_with("LOG_")) {
        log_("purchase: " + code + " " + level);
        return;
    }
    if (purchaseCallback_) {
        purchaseCallback_(code, level);
    }
}

std::optional<int> PlatformUtil::execPurchase(const PurchaseParam& param)
{
    if (!purchase_ || !param.productId) {
        return std::nullopt;
    }
    if (system_ == System::Ios) {
        return purchase_->purchase(*param.productId);
    }
    // A missing payload is sent as an empty text. The log names the result alone, not the product
    // or the payload.
    const auto result = purchase_->purchase(*param.productId, "inapp", param.payload.value_or(""));
    log_("purchase: started with result " + (result ? std::to_string(*result) : std::string("null")));
    return result;
}

std::optional<int> PlatformUtil::consumePurchase(const PurchaseParam& param)
{
    if (!purchase_ || !param.productId) {
        return std::nullopt;
    }
    return purchase_->consume(*param.productId);
}

std::optional<int> PlatformUtil::restorePurchase(const std::vector<std::string>& productIds)
{
    if (!purchase_) {
        return std::nullopt;
    }
    return purchase_->restore(productIds);
}

std::optional<std::vector<native::PurchaseDetail>>
PlatformUtil::getPurchaseDetail(const std::vector<std::string>& productIds)
{
    // iOS gets null here even with an open purchase context.
    if (system_ != System::Android || !purchase_) {
        return std::nullopt;
    }
    return purchase_->getPurchaseDetails(productIds);
}

} // namespace vesk::platform
