/*
 * Tests how DevServer serves pack files over HTTP, and the configuration that lists them, from a
 * small directory of files with known sizes. Ordinary requests read the packs and the
 * configuration, while the /_admin/ paths change state in between: faults and request counts for
 * pack paths, and switches for the configuration. That state lasts between requests, so the order
 * of calls within a test matters.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "native/support/TempTree.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/net/ConfigBody.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace vesk::devserver {
namespace {

using test::httpGet;

class PackServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last two names break the six-digit pattern but exist on disk, so a 404 for them
        // comes from the name and not from a missing file.
        testing::writeTree(dir_.path(), {{"000001.diff", "diff one"},
                                         {"000002.diff", "diff two!"},
                                         {"000003.pack", std::string(1000, 'p')},
                                         {"12345.pack", "five digits"},
                                         {"notes.txt", "not a pack"}});
        DevServerOptions options;
        options.respackDir = dir_.path().string();
        options.admin = true;
        options.configXml = R"(<config><app version="1.0.0" href=""/></config>)";
        server_ = std::make_unique<DevServer>(options);
        server_->start();
    }

    test::HttpAnswer get(const std::string& target) const { return httpGet(server_->port(), target); }

    // The served configuration's XML.
    [[nodiscard]] pugi::xml_document config() const
    {
        const auto answer = get(std::string(ConfigService::PREFIX) + "client-d-1_0_0.cfg");
        const std::vector<std::uint8_t> body(answer.body.begin(), answer.body.end());
        pugi::xml_document doc;
        // The compressed data starts after the first four bytes, so the body must have at least
        // four. pugixml parses its own copy, so the temporary string may go.
        doc.load_string(net::ConfigBody::decompress(std::span(body).subspan(4)).c_str());
        return doc;
    }

    testing::TempDirectory dir_{"packs"};
    std::unique_ptr<DevServer> server_;
};

TEST_F(PackServiceTest, ServesOnlySixDigitPackNamesWithTheirLengthAndCountsRequests)
{
    const auto pack = get("/respack/000003.pack");
    EXPECT_EQ(pack.status, 200);
    EXPECT_EQ(pack.body, std::string(1000, 'p'));
    EXPECT_EQ(pack.headers.at("content-length"), "1000");
    EXPECT_EQ(get("/respack/000001.diff").body, "diff one");
    // 000004.pack has a valid name but no file, and a query string is enough to refuse a name that
    // is otherwise served.
    for (const std::string target : {"/respack/12345.pack", "/respack/notes.txt", "/respack/000004.pack",
                                     "/respack/../000003.pack", "/respack/000003.pack?x=1", "/respack/"}) {
        EXPECT_EQ(get(target).status, 404) << target;
    }
    // The count stays at 1 because the refused requests with ?x=1 and ../ are not charged to the
    // real pack.
    EXPECT_EQ(get("/_admin/respack-stats?path=/respack/000003.pack").body, "{\"requests\":1}");
    EXPECT_EQ(server_->packs().requestCount("/respack/000004.pack"), 0) << "names not served are not counted";
}

TEST_F(PackServiceTest, FaultsChangeOnePathsAnswer)
{
    const auto path = std::string("/respack/000003.pack");
    get("/_admin/respack-fault?path=" + path + "&status=503&count=1");
    EXPECT_EQ(get(path).status, 503);
    EXPECT_EQ(get(path).status, 200);
    get("/_admin/respack-fault?path=" + path + "&truncate=600");
    const auto truncated = get(path);
    EXPECT_EQ(truncated.body, std::string(600, 'p'));
    EXPECT_EQ(truncated.headers.at("content-length"), "600");
    get("/_admin/respack-fault?path=" + path + "&trailing=5&flip=10");
    const auto changed = get(path);
    // The new fault replaces the truncation: 1000 + 5 = 1005, not 605. The body is 10 untouched
    // bytes, the changed one at index 10, 989 untouched and 5 zero bytes.
    EXPECT_EQ(changed.headers.at("content-length"), "1005");
    EXPECT_EQ(changed.body.substr(0, 10), std::string(10, 'p'));
    EXPECT_NE(changed.body[10], 'p');
    EXPECT_EQ(changed.body.substr(11, 989), std::string(989, 'p'));
    EXPECT_EQ(changed.body.substr(1000), std::string(5, '\0'));
    EXPECT_EQ(get("/respack/000001.diff").body, "diff one");
    get("/_admin/respack-reset");
    EXPECT_EQ(get(path).body, std::string(1000, 'p'));
    // The reset cleared the counts along with the faults: of five requests for this path, only the
    // one after it is counted.
    EXPECT_EQ(get("/_admin/respack-stats?path=" + path).body, "{\"requests\":1}");
}

TEST_F(PackServiceTest, ConfigurationListsTheVersionsWithTheirSizesAndItsBase)
{
    const auto doc = config();
    const auto respack = doc.document_element().child("respack");
    EXPECT_EQ(std::string(respack.child_value("base")),
              "http://127.0.0.1:" + std::to_string(server_->port()) + "/respack/");
    std::vector<std::string> versions;
    for (const auto version : respack.child("versions").children("version")) {
        versions.push_back(std::string(version.attribute("id").value()) + " " +
                           version.attribute("full").value() + "/" + version.attribute("diff").value());
    }
    // An entry is the id, the full size, a slash and the diff size. Ids lose their leading zeros,
    // and a missing attribute reads as an empty string, so 000001.diff with its 8 bytes gives "1
    // /8".
    EXPECT_EQ(versions, (std::vector<std::string>{"1 /8", "2 /9", "3 1000/"}));
}

TEST_F(PackServiceTest, SwitchesChangeTheAppElementAndTheVersionsList)
{
    // "version href listed-ids", with "-" for a missing app element or attribute.
    const auto state = [&] {
        const auto doc = config();
        const auto app = doc.document_element().child("app");
        // An empty href prints as nothing while an absent one prints as a dash, which is why the
        // first expected text has two spaces in a row.
        std::string text = app ? std::string(app.attribute("version").as_string("-")) + " " +
                                     app.attribute("href").as_string("-")
                               : "- -";
        for (const auto version :
             doc.document_element().child("respack").child("versions").children("version")) {
            text += std::string(" ") + version.attribute("id").value();
        }
        return text;
    };
    EXPECT_EQ(state(), "1.0.0  1 2 3");
    get("/_admin/config-switch?app=differ&href=https&versions=one");
    EXPECT_EQ(state(), "1.0.0.99 https://example.com/vesk/update 3");
    get("/_admin/config-switch?href=http&versions=empty");
    // This request names no app, so the earlier "differ" stays in force: a switch left out of a
    // request keeps its value.
    EXPECT_EQ(state(), "1.0.0.99 http://example.com/vesk/update");
    get("/_admin/config-switch?app=match&href=none");
    EXPECT_EQ(state(), "1.0.0 -");
    get("/_admin/config-switch?app=missing&versions=all");
    EXPECT_EQ(state(), "- - 1 2 3");
    EXPECT_EQ(get("/_admin/config-switch?app=sideways").status, 400);
}

} // namespace
} // namespace vesk::devserver
