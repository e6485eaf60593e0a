/*
 * Tests how ClientConfig downloads, checks and caches its XML, and what it reads from it
 * afterwards. The fixture starts a load, answers it through a fake loader, runs the pending work
 * and collects the resulting events as strings. A good body is unpacked, parsed and cached with
 * its tag; a 304 reuses the cache; other answers end in an ioError or fatalError event with a
 * message. The remaining tests cover the endpoint, device id, resource version, license key and
 * the JSON form of the cache.
 */
#include "vesk/net/ClientConfig.hpp"

#include "vesk/net/ClientStack.hpp"

#include "vesk/data/rules/AccountRules.hpp"
#include "engine/app/IllegalOperationError.hpp"

#include <gtest/gtest.h>

namespace vesk::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

native::LoadContent http(int status, const Bytes& body = {}, std::optional<std::string> etag = std::nullopt)
{
    native::LoadContent content;
    content.httpStatus = status;
    content.data.assign(body.begin(), body.end());
    content.etag = std::move(etag);
    return content;
}

// Leaves the HTTP status unset, so the failure is described by the two error numbers alone.
native::LoadContent transferFailure(int cerrtype, int errorNumber)
{
    native::LoadContent content;
    content.errorNumber = errorNumber;
    content.cerrtype = cerrtype;
    return content;
}

// Puts the hash of the rest in front, lowest byte first: a sum of 0x11223344 would be stored as 44
// 33 22 11. A body made this way passes the checksum and can fail only in a later step.
Bytes withChecksum(const Bytes& rest)
{
    const std::uint32_t sum = ConfigBody::xxhash32(rest);
    Bytes body{static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8),
               static_cast<std::uint8_t>(sum >> 16), static_cast<std::uint8_t>(sum >> 24)};
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

class ClientConfigTest : public ::testing::Test {
protected:
    ClientConfigTest()
    {
        // The blanks and the line end around the address are part of the test: configUrl() must
        // come out without them.
        stack.writeFile("package/ConfigUrl", " \thttp://127.0.0.1:9/{0}/config_{1}.dat\r\n");
        for (const char* type : {ClientConfig::COMPLETE, ClientConfig::IO_ERROR, ClientConfig::FATAL_ERROR}) {
            handles.push_back(config().addEventListener(type, [this](engine::Event& event) {
                const auto* data = event.dataAs<ClientConfigMessage>();
                // An event with a message is noted as its type, a space and the text; one without,
                // such as complete, as the type alone.
                outcomes.push_back(event.type() + (data ? " " + data->message : std::string()));
            }));
        }
    }

    // Starts a load and completes it with the content.
    void load(native::LoadContent content)
    {
        config().loadXML();
        complete(std::move(content));
    }
    // Answers the most recent load, so after a 404 it is the retry that gets completed. The queue
    // must be drained before the outcomes are checked, because the result is processed there.
    void complete(native::LoadContent content)
    {
        stack.loader().complete(static_cast<int>(stack.loader().loads.size()) - 1, std::move(content));
        stack.drain.drainPending();
    }
    std::string rootName() const { return config().xml() ? config().xml()->document_element().name() : ""; }
    // The cast lets const helpers such as rootName use the configuration; the stack itself is not
    // a const object.
    ClientConfig& config() const { return const_cast<testing::ClientStack&>(stack).config; }

    testing::ClientStack stack;
    std::vector<engine::ListenerHandle> handles;
    std::vector<std::string> outcomes;
};

TEST_F(ClientConfigTest, TheTemplateTakesTheOsLetterAndTheVersion)
{
    // The first placeholder becomes the OS letter d and the second 2_0_1. With true the version is
    // left blank, which gives the fallback name config_.dat.
    EXPECT_EQ(config().configUrl(), "http://127.0.0.1:9/d/config_2_0_1.dat");
    EXPECT_EQ(config().configUrl(true), "http://127.0.0.1:9/d/config_.dat");
    try {
        testing::FakeHub otherHub;
        ClientConfig second({stack.bridge, stack.platform, otherHub, {}, {}, std::string("d")});
        FAIL() << "a second configuration was made";
    } catch (const engine::IllegalOperationError& error) {
        EXPECT_STREQ(error.what(), "ClientConfig multiple instanciation");
    }
    // The refused second object must not have replaced the first as the shared instance.
    EXPECT_EQ(&ClientConfig::inst(), &config());
}

TEST_F(ClientConfigTest, A200IsCheckedCachedWithItsTagAndA304UsesTheCache)
{
    load(http(200, ConfigBody::pack(testing::configXml()), "\"v1\""));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(rootName(), "config");
    // Nothing is cached yet, so the first request carries no tag. The second one must send the
    // stored tag, quotes included.
    EXPECT_FALSE(stack.loader().loads[0].options.etag);
    EXPECT_EQ(stack.hub.cacheWrites, 1);
    EXPECT_EQ(stack.hub.cache.etag, "\"v1\"");
    // Compares addresses: the configuration and the cache share one document instead of holding
    // copies.
    EXPECT_EQ(stack.hub.cache.xml.get(), config().xml());
    EXPECT_EQ(*config().respackBaseUrl(), "http://127.0.0.1/packs/");

    load(http(304));
    EXPECT_EQ(stack.loader().loads[1].options.etag, "\"v1\"");
    EXPECT_EQ(outcomes.back(), "complete");
    EXPECT_EQ(stack.hub.cacheWrites, 1);
    EXPECT_EQ(config().xml(), stack.hub.cache.xml.get());
}

TEST_F(ClientConfigTest, BadBodiesAreFatalAndLeaveTheCacheAlone)
{
    auto tampered = ConfigBody::pack(testing::configXml());
    tampered[10] ^= 0x01;
    const Bytes brokenLzma = withChecksum({0x5D, 0, 0, 0x80, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    const std::string badXml = "<config><ws>";
    // Each body fails at a different point: a bit flipped after packing, a valid checksum over
    // broken LZMA data, well-packed but unclosed XML, and two bytes, fewer than the four of the
    // checksum.
    const std::vector<Bytes> bodies{tampered, brokenLzma, ConfigBody::pack(badXml), Bytes{1, 2}};
    for (const auto& body : bodies) {
        load(http(200, body));
    }
    EXPECT_EQ(outcomes, std::vector<std::string>(bodies.size(), std::string("fatalError ") +
                                                                    ClientConfig::MESSAGE_BAD_DATA));
    EXPECT_EQ(stack.hub.cacheWrites, 0);
    EXPECT_EQ(config().xml(), nullptr);
}

TEST_F(ClientConfigTest, A404IsRetriedOnceUnderTheFallbackName)
{
    load(http(404));
    ASSERT_EQ(stack.loader().loads.size(), 2u);
    EXPECT_EQ(stack.loader().loads[1].path, "http://127.0.0.1:9/d/config_.dat");
    // The first 404 must stay silent, since the retry may still succeed.
    EXPECT_TRUE(outcomes.empty());
    complete(http(200, ConfigBody::pack(testing::configXml())));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"complete"}));

    outcomes.clear();
    load(http(404));
    complete(http(404));
    // Each loadXML gets its own single retry, so two rounds make four loads, and a second 404 in a
    // round ends it with an error.
    EXPECT_EQ(stack.loader().loads.size(), 4u);
    EXPECT_EQ(outcomes, (std::vector<std::string>{
                            "ioError ダウンロードエラーが発生しました。\n\nHTTPステータスコード: 404"}));
}

TEST_F(ClientConfigTest, FailuresGiveTheirEventsAndMessages)
{
    struct Case {
        native::LoadContent content;
        std::string outcome;
    };
    // Common text of the failures that count as network trouble; the error type and number are
    // appended, as in 1 28.
    const std::string network = "ioError "
                                "ダウンロード中にネットワークエラーが失敗しました。ネットワークに接続されてい"
                                "ることを確認してください。\n\nエラーコード: ";
    std::vector<Case> cases;
    cases.push_back({http(503), "ioError "
                                "ダウンロードエラーが発生しました。\n時間を置いて再度お試しください。\n\nHTTP"
                                "ステータスコード: 503"});
    // With error type 1 the number decides the outcome: 28 and 7 give an ioError, while 6, 23 and
    // 22 are fatal, each with its own text.
    cases.push_back({transferFailure(1, 28), network + "1 28"});
    cases.push_back({transferFailure(1, 7), network + "1 7"});
    cases.push_back({transferFailure(1, 6),
                     "fatalError 致命的なダウンロードエラーが発生しました。\n\nエラーコード: 1 6"});
    cases.push_back(
        {transferFailure(1, 23),
         "fatalError ダウンロード中にエラーが発生しました。アプリを再起動してください。\n\nエラーコード: 1 "
         "23"});
    cases.push_back({transferFailure(1, 22),
                     "fatalError 不明なダウンロードエラーが発生しました。\n\nエラーコード: 1 22"});
    cases.push_back(
        {transferFailure(0, 2), "fatalError 不明なダウンロードエラーが発生しました。\n\nエラーコード: 0 2"});
    for (auto& item : cases) {
        outcomes.clear();
        load(std::move(item.content));
        EXPECT_EQ(outcomes, (std::vector<std::string>{item.outcome}));
    }

    outcomes.clear();
    // Here the loader refuses to start. The event must be raised within loadXML itself, so neither
    // complete() nor a drain follows, and the result is reported as type 0 with the number -5.
    stack.loader().answers = {-5};
    config().loadXML();
    EXPECT_EQ(outcomes, (std::vector<std::string>{
                            "fatalError 不明なダウンロードエラーが発生しました。\n\nエラーコード: 0 -5"}));
}

TEST_F(ClientConfigTest, TheEndpointAndTheKey)
{
    // Three hex digits make one whole byte: 0a becomes 0x0A and the leftover F is dropped.
    stack.useConfig(testing::configXml("0aF"));
    const auto ws = config().wsConfig();
    EXPECT_EQ(ws.host, "127.0.0.1");
    EXPECT_EQ(ws.port, 8765u);
    EXPECT_EQ(ws.path, "/game");
    EXPECT_EQ(ws.pkey, (Bytes{0x0A}));
    EXPECT_EQ(ClientConfig::keyFromHex("0aFF10"), (Bytes{0x0A, 0xFF, 0x10}));
    // A port with a stray letter counts as 0, not as the 80 in front of it.
    stack.useConfig("<config><ws><port>80a</port></ws></config>");
    EXPECT_EQ(config().wsConfig().port, 0u);
    EXPECT_FALSE(config().respackBaseUrl());
}

TEST_F(ClientConfigTest, TheDeviceIdFromItsText)
{
    const auto uiid = ClientConfig::uiidFromText("0123abcd-0000-4000-8000-00000000000f");
    ASSERT_TRUE(uiid);
    EXPECT_EQ((Bytes(uiid->begin(), uiid->begin() + 4)), (Bytes{0x01, 0x23, 0xAB, 0xCD}));
    EXPECT_EQ(uiid->back(), 0x0F);
    EXPECT_EQ(data::uidText(*uiid), "0123ABCD-0000-4000-8000-00000000000F");
    // In order: no dashes, a letter that is not hex, a dash in the wrong place, one character too
    // many, and empty text. Each must give no id, not a partial one.
    for (const auto* text :
         {"0123abcd00004000800000000000000f", "0123abcd-0000-4000-8000-00000000000g",
          "0123abcd0-000-4000-8000-00000000000f", "0123abcd-0000-4000-8000-00000000000f0", ""}) {
        EXPECT_FALSE(ClientConfig::uiidFromText(std::string(text))) << text;
    }
    EXPECT_FALSE(ClientConfig::uiidFromText(std::nullopt));
    EXPECT_EQ(config().uiid(), ClientConfig::uiidFromText(testing::TEST_UIID));
}

// Before anything is stored the version is -1. A diff file leads to the version after its own
// number, so 000041.diff gives 42, while a pack file stands for its number, 123. A name without a
// number is logged and leaves the earlier 7 in place.
TEST_F(ClientConfigTest, ResourceVersions)
{
    EXPECT_EQ(config().getResVersion(), -1);
    config().setResVersion("http://127.0.0.1/packs/000041.diff");
    EXPECT_EQ(config().getResVersion(), 42);
    config().setResVersion("http://127.0.0.1/packs/000123.pack");
    EXPECT_EQ(config().getResVersion(), 123);
    config().setResVersion(7);
    EXPECT_EQ(stack.store->store.at("resVersion"), "7");
    config().setResVersion("http://host/packs/latest.pack");
    EXPECT_EQ(config().getResVersion(), 7);
    EXPECT_FALSE(stack.logged.empty());
}

TEST_F(ClientConfigTest, TheBillingKeyIsTheTrimmedFile)
{
    EXPECT_FALSE(config().appLicenseKey());
    // The file is written after a first call that found nothing, so the missing key must not be
    // remembered.
    stack.writeFile("app/license/key", "  DUMMY-KEY\t\n");
    EXPECT_EQ(config().appLicenseKey(), "DUMMY-KEY");
}

TEST(ConfigCacheTest, RoundTripsThroughJson)
{
    ConfigCache cache =
        ConfigCache::parseFromJSON(R"({"xml":"<config><app version=\"1\"/></config>","etag":"\"e\""})");
    EXPECT_EQ(cache.etag, "\"e\"");
    const auto again = ConfigCache::parseFromJSON(cache.stringify());
    EXPECT_EQ(again.etag, "\"e\"");
    EXPECT_STREQ(again.xml->document_element().child("app").attribute("version").value(), "1");

    // The last text is valid JSON around broken XML. All four give a cache without a tag whose
    // document exists but has no content, so callers may dereference xml.
    for (const auto* text : {"", "{", "[]", R"({"xml":"<a>"})"}) {
        const auto empty = ConfigCache::parseFromJSON(text);
        EXPECT_FALSE(empty.etag) << text;
        EXPECT_FALSE(empty.xml->first_child()) << text;
    }
    // An absent tag must stay absent after the round trip and not come back as an empty string.
    const auto untagged = ConfigCache::parseFromJSON(ConfigCache::empty().stringify());
    EXPECT_FALSE(untagged.etag);
}

} // namespace
} // namespace vesk::net
