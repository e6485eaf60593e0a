/*
 * Checks the inquiry page address, which is a fixed base followed by a JSON device report in
 * URL-safe base64. The encoder is tested on its own first, then the address is taken apart and the
 * report decoded and compared.
 */
#include "vesk/home/Home.hpp"

#include "support/UrlSafeBase64.hpp"
#include "vesk/HubStack.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vesk::home {
namespace {

TEST(HomeTest, EncodesUrlSafeBase64WithoutPadding)
{
    struct Row {
        std::string text;
        std::string encoded;
    };
    // The lengths 1, 2 and 3 cover both cases where padding would be needed and the one where it
    // isn't: "f" would normally give "Zg==". The bytes fb ff bf split into the values 62, 63, 62,
    // 63, which the standard alphabet writes as "+/+/".
    for (const Row& row : {Row{"", ""}, Row{"f", "Zg"}, Row{"fo", "Zm8"}, Row{"foo", "Zm9v"},
                           Row{"\xfb\xff\xbf", "-_-_"}, Row{"名前", "5ZCN5YmN"}}) {
        EXPECT_EQ(Home::encodeUrlSafeBase64(row.text), row.encoded) << row.text;
    }
}

TEST(HomeTest, TheInquiryAddressCarriesTheDeviceReport)
{
    const testing::HubStack hub;
    Home::setDeviceFacts(
        {.cpu = "x86_64", .manufacturer = "Linux", .dpi = 326, .screenWidth = 750, .screenHeight = 1334});
    const std::string url = Home::getInquiryPageUrl();
    // The facts are static, so they are put back before the first assertion that could leave the
    // test early.
    Home::setDeviceFacts({});
    const std::string base(Constants::INQUIRY_URL);
    ASSERT_TRUE(url.starts_with(base)) << url;
    const std::string payload = url.substr(base.size());
    EXPECT_EQ(payload.find_first_of("+/=\n"), std::string::npos);

    const auto report = nlohmann::json::parse(vesk::testing::decodeUrlSafeBase64(payload));
    // The nine fields are the ones looked up below, so an extra field in the report fails here.
    EXPECT_EQ(report.size(), 9U);
    EXPECT_EQ(report["name"], "");
    EXPECT_EQ(report["id"], 0);
    EXPECT_EQ(report["cpu"], "x86_64");
    EXPECT_EQ(report["dpi"], 326);
    EXPECT_EQ(report["resolution"], "750x1334");
    EXPECT_EQ(report["version"], Vesk::appVersion());
    for (const char* key : {"manufacturer", "model", "os"}) {
        EXPECT_TRUE(report.contains(key)) << key;
    }
    EXPECT_EQ(url.find(testing::TEST_UIID), std::string::npos);
}

} // namespace
} // namespace vesk::home
