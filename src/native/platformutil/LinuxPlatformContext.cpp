/*
 * Serves the platform calls by delegating to two files in one storage directory: the store is
 * loaded during construction, while the UIID is read or created on first request.
 */
#include "native/platformutil/LinuxPlatformContext.hpp"

namespace vesk::native {
namespace {

// "data" and "data/" both give "data/uiid"; an empty directory gives the relative name "uiid".
std::string under(const std::string& dir, const char* name)
{
    return dir.empty() || dir.back() == '/' ? dir + name : dir + '/' + name;
}

} // namespace

LinuxPlatformContext::LinuxPlatformContext(const std::string& storageDir)
    : store_(under(storageDir, kStoreFileName)), uiid_(under(storageDir, kUiidFileName))
{
}

void LinuxPlatformContext::getDeviceInfo(DeviceInfo& record)
{
    // The version field is left as the caller passed it.
    record.model = "UNKNOWN";
}

std::optional<std::string> LinuxPlatformContext::getDefaults(const std::string& key)
{
    return store_.get(key);
}

void LinuxPlatformContext::setDefaults(const std::vector<DefaultsRecord>& records)
{
    store_.apply(records);
}

void LinuxPlatformContext::clearDefaults()
{
    store_.clear();
}

std::optional<std::string> LinuxPlatformContext::getUIID()
{
    return uiid_.get();
}

} // namespace vesk::native
