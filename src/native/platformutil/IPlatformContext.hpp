#pragma once
// The platform extension's "platform" context: device facts, the key-value store of texts and
// the device's UIID, behind an interface so tests can script them.

#include <optional>
#include <string>
#include <vector>

namespace vesk::native {

// One record of setDefaults: with a value the key is set, without one it is deleted.
struct DefaultsRecord {
    std::string key;
    std::optional<std::string> value;
};

// The fields getDeviceInfo fills; which ones depends on the system.
struct DeviceInfo {
    std::optional<std::string> model;
    std::optional<std::string> version;
};

class IPlatformContext {
public:
    virtual ~IPlatformContext() = default;

    virtual void getDeviceInfo(DeviceInfo& record) = 0;
    [[nodiscard]] virtual std::optional<std::string> getDefaults(const std::string& key) = 0;
    // Applies every record in order, as one change of the store.
    virtual void setDefaults(const std::vector<DefaultsRecord>& records) = 0;
    virtual void clearDefaults() = 0;
    // The device's identifier, 8-4-4-4-12 hexadecimal digits with dashes, stable across runs.
    [[nodiscard]] virtual std::optional<std::string> getUIID() = 0;
};

} // namespace vesk::native
