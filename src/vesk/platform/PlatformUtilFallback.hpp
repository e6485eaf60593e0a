#pragma once
// The platform bridge for systems without the extension: a model of "UNKNOWN", no store, no UIID
// and no billing. Nothing persists across runs.

#include "vesk/platform/PlatformUtil.hpp"

namespace vesk::platform {

class PlatformUtilFallback final : public PlatformUtil {
public:
    explicit PlatformUtilFallback(external::StatusDrain& drain,
                                  external::LogSink log = external::stderrLogSink());

    [[nodiscard]] native::DeviceInfo getDeviceInfo() override;
    [[nodiscard]] std::optional<std::string> getDefaults(const std::string& key) override;
    void setDefaults(const std::vector<native::DefaultsRecord>& records) override;
    void clearDefaults() override;
    [[nodiscard]] std::optional<std::string> getUIID() override;
    std::optional<int> initPurchase(PurchaseCallback callback, const PurchaseParam& param = {}) override;
    std::optional<int> execPurchase(const PurchaseParam& param) override;
    std::optional<int> consumePurchase(const PurchaseParam& param) override;
    std::optional<int> restorePurchase(const std::vector<std::string>& productIds) override;
    [[nodiscard]] std::optional<std::vector<native::PurchaseDetail>>
    getPurchaseDetail(const std::vector<std::string>& productIds) override;
    using PlatformUtil::getPurchaseDetail;
};

} // namespace vesk::platform
