/*
 * Both classes take the place of the native side, so that a bridge can run in a test without a
 * device. The platform fake answers from public fields that a test may set beforehand or read
 * afterwards, and its defaults live in a plain map. The purchase fake writes down each operation
 * as a line of text and then returns a fixed result, so a test can compare the operations, their
 * arguments and their order in one go. Requests for details are kept in a list of their own and
 * leave no line among the operations.
 */
#pragma once
// Scripted platform contexts: an in-memory store and a purchase context that records its calls.

#include "native/platformutil/IPlatformContext.hpp"
#include "native/platformutil/IPurchaseContext.hpp"

#include <map>
#include <string>
#include <vector>

namespace vesk::testing {

class FakePlatformContext final : public native::IPlatformContext {
public:
    void getDeviceInfo(native::DeviceInfo& record) override { record = deviceInfo; }
    std::optional<std::string> getDefaults(const std::string& key) override
    {
        const auto found = store.find(key);
        return found == store.end() ? std::nullopt : std::optional(found->second);
    }
    // Records are applied in order, so the later of two records for one key wins. A record without
    // a value erases its key, which does nothing if the key is absent. The counter rises once per
    // batch, even for an empty one.
    void setDefaults(const std::vector<native::DefaultsRecord>& records) override
    {
        ++setCalls;
        for (const auto& record : records) {
            if (record.value) {
                store[record.key] = *record.value;
            } else {
                store.erase(record.key);
            }
        }
    }
    void clearDefaults() override { store.clear(); }
    std::optional<std::string> getUIID() override { return uiid; }

    native::DeviceInfo deviceInfo;
    std::map<std::string, std::string> store;
    std::optional<std::string> uiid;
    int setCalls = 0;
};

class FakePurchaseContext final : public native::IPurchaseContext {
public:
    std::optional<int> init(const std::string& key) override
    {
        calls.push_back("init " + key);
        return 0;
    }
    // Answers 1 where the other operations answer 0, so the result alone shows which overload was
    // reached.
    std::optional<int> purchase(const std::string& productId) override
    {
        calls.push_back("purchase " + productId);
        return 1;
    }
    std::optional<int> purchase(const std::string& productId, const std::string& itemType,
                                const std::string& payload) override
    {
        calls.push_back("purchase " + productId + " " + itemType + " " + payload);
        return 0;
    }
    std::optional<int> consume(const std::string& productId) override
    {
        calls.push_back("consume " + productId);
        return 0;
    }
    std::optional<int> restore(const std::vector<std::string>& productIds) override
    {
        calls.push_back("restore " + std::to_string(productIds.size()));
        return 0;
    }
    std::vector<native::PurchaseDetail>
    getPurchaseDetails(const std::vector<std::string>& productIds) override
    {
        detailRequests.push_back(productIds);
        // The answer is one detail, whatever the number of ids asked for.
        return {{"{\"developerPayload\":\"p\"}", "p"}};
    }

    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> detailRequests;
};

} // namespace vesk::testing
