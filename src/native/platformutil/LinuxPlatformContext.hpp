#pragma once
// The "platform" context on Linux: the key-value store and the UIID file in the application's
// storage directory; the device info is only a model of "UNKNOWN".

#include "native/platformutil/IPlatformContext.hpp"
#include "native/platformutil/KeyValueStore.hpp"
#include "native/platformutil/UiidFile.hpp"

namespace vesk::native {

class LinuxPlatformContext final : public IPlatformContext {
public:
    static constexpr const char* kStoreFileName = "defaults.json";
    static constexpr const char* kUiidFileName = "uiid";

    // storageDir must exist.
    explicit LinuxPlatformContext(const std::string& storageDir);

    void getDeviceInfo(DeviceInfo& record) override;
    [[nodiscard]] std::optional<std::string> getDefaults(const std::string& key) override;
    void setDefaults(const std::vector<DefaultsRecord>& records) override;
    void clearDefaults() override;
    [[nodiscard]] std::optional<std::string> getUIID() override;

    [[nodiscard]] const KeyValueStore& store() const { return store_; }

private:
    KeyValueStore store_;
    UiidFile uiid_;
};

} // namespace vesk::native
