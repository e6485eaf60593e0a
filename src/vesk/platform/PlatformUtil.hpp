#pragma once
// The bridge to the platform extension: device info, the key-value store of texts, the device
// UIID and the store's in-app billing. The kind follows the system: iOS and Android call their
// native contexts, Linux keeps the store and the UIID in the application's storage directory, and
// PlatformUtilFallback stands in elsewhere with empty answers. The UIID, store values and receipts
// are never logged; purchase reports starting with "LOG_" are logged by code and level only.

#include "vesk/external/LogSink.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/platform/PurchaseParam.hpp"

#include "native/platformutil/IPlatformContext.hpp"
#include "native/platformutil/IPurchaseContext.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::platform {

class PlatformUtil {
public:
    enum class System { Ios, Android, Linux, Other };
    using PurchaseCallback = std::function<void(const std::string& code, const std::string& level)>;
    using PurchaseOpener = std::function<std::unique_ptr<native::IPurchaseContext>()>;

    static constexpr const char* kStorageSubdirectory = "app-storage";

    // Makes the one bridge; a second while one exists fails with "multiple instanciation".
    PlatformUtil(System system, std::unique_ptr<native::IPlatformContext> platform,
                 PurchaseOpener openPurchase, external::StatusDrain& drain,
                 external::LogSink log = external::stderrLogSink());
    PlatformUtil(const PlatformUtil&) = delete;
    PlatformUtil& operator=(const PlatformUtil&) = delete;
    virtual ~PlatformUtil();

    // The one bridge. Start-up makes it for its storage directory; made here on first use
    // otherwise, for this machine over the default data directory.
    [[nodiscard]] static PlatformUtil& inst();
    [[nodiscard]] static bool exists();
    // The runtime's manufacturer text of this machine ("Linux", "Windows", "Mac" or "Unknown").
    [[nodiscard]] static std::string hostManufacturer();
    [[nodiscard]] static System systemFor(const std::string& manufacturer);
    // The kind the manufacturer text chooses, over this machine's contexts.
    [[nodiscard]] static std::unique_ptr<PlatformUtil> make(const std::string& manufacturer,
                                                            const std::filesystem::path& storageDirectory,
                                                            external::StatusDrain& drain);

    [[nodiscard]] System system() const { return system_; }

    [[nodiscard]] virtual native::DeviceInfo getDeviceInfo();
    // The stored text, or null when the key is absent.
    [[nodiscard]] virtual std::optional<std::string> getDefaults(const std::string& key);
    // All records in one call, in order; a record without a value deletes its key.
    virtual void setDefaults(const std::vector<native::DefaultsRecord>& records);
    virtual void clearDefaults();
    [[nodiscard]] virtual std::optional<std::string> getUIID();

    // Opens the purchase context once, installs the callback and routes its reports.
    // iOS: 0 without a native call. Android: init(key); throws without a key. Elsewhere: null.
    virtual std::optional<int> initPurchase(PurchaseCallback callback, const PurchaseParam& param = {});
    virtual std::optional<int> execPurchase(const PurchaseParam& param);
    virtual std::optional<int> consumePurchase(const PurchaseParam& param);
    virtual std::optional<int> restorePurchase(const std::vector<std::string>& productIds);
    // Android only; elsewhere null.
    [[nodiscard]] virtual std::optional<std::vector<native::PurchaseDetail>>
    getPurchaseDetail(const std::vector<std::string>& productIds);
    // A single id travels as a one-element list.
    [[nodiscard]] std::optional<std::vector<native::PurchaseDetail>>
    getPurchaseDetail(const std::string& productId)
    {
        return getPurchaseDetail(std::vector<std::string>{productId});
    }

protected:
    [[nodiscard]] bool storeSystem() const { return system_ == System::Ios || system_ == System::Android; }

private:
    void onPurchaseReport(const std::string& code, const std::string& level);

    static PlatformUtil* instance_;

    System system_;
    std::unique_ptr<native::IPlatformContext> platform_;
    PurchaseOpener openPurchase_;
    std::unique_ptr<native::IPurchaseContext> purchase_;
    PurchaseCallback purchaseCallback_;
    external::StatusDrain& drain_;
    external::LogSink log_;
};

} // namespace vesk::platform
