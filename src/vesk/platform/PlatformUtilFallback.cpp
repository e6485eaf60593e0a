/*
 * Answers each platform call with a fixed empty result, without touching the base class's platform
 * context, which is null here. Since the base methods would use that pointer, device and storage
 * calls must stay overridden.
 */
#include "vesk/platform/PlatformUtilFallback.hpp"

namespace vesk::platform {

// The base constructor still registers this object as the one bridge, so making another beside it
// throws.
PlatformUtilFallback::PlatformUtilFallback(external::StatusDrain& drain, external::LogSink log)
    : PlatformUtil(System::Other, nullptr, {}, drain, std::move(log))
{
}

native::DeviceInfo PlatformUtilFallback::getDeviceInfo()
{
    return {.model = "UNKNOWN"};
}

std::optional<std::string> PlatformUtilFallback::getDefaults(const std::string& /*key*/)
{
    return std::nullopt;
}

// The records are dropped, so getDefaults still answers null for a key just set.
void PlatformUtilFallback::setDefaults(const std::vector<native::DefaultsRecord>& /*records*/) {}

void PlatformUtilFallback::clearDefaults() {}

std::optional<std::string> PlatformUtilFallback::getUIID()
{
    return std::nullopt;
}

// The callback is neither kept nor routed, so it receives no reports.
std::optional<int> PlatformUtilFallback::initPurchase(PurchaseCallback /*callback*/,
                                                      const PurchaseParam& /*param*/)
{
    return std::nullopt;
}

std::optional<int> PlatformUtilFallback::execPurchase(const PurchaseParam& /*param*/)
{
    return std::nullopt;
}

std::optional<int> PlatformUtilFallback::consumePurchase(const PurchaseParam& /*param*/)
{
    return std::nullopt;
}

std::optional<int> PlatformUtilFallback::restorePurchase(const std::vector<std::string>& /*productIds*/)
{
    return std::nullopt;
}

std::optional<std::vector<native::PurchaseDetail>>
PlatformUtilFallback::getPurchaseDetail(const std::vector<std::string>& /*productIds*/)
{
    return std::nullopt;
}

} // namespace vesk::platform
