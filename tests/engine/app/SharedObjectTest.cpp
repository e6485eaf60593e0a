#include "engine/app/SharedObject.hpp"

#include "engine/app/AtomicFile.hpp"
#include "engine/app/Error.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vesk::engine {
namespace {

namespace fs = std::filesystem;

class SharedObjectTest : public ::testing::Test {
protected:
    void writeRaw(const std::string& name, const std::string& text)
    {
        fs::create_directories(dir_);
        std::ofstream(dir_ / (name + ".json")) << text;
    }

    vesk::testing::TempDirectory temp_;
    const fs::path& dir_ = temp_.path();
};

TEST_F(SharedObjectTest, FlushedValuesComeBackInTheNextRun)
{
    {
        auto metrics = SharedObject::getLocal(dir_, "metrics");
        EXPECT_FALSE(metrics.getString("clientId").has_value());
        metrics.data()["clientId"] = "0A1B2C3D-0000-1111-2222-333344445555";
        metrics.data()["count"] = 3;
        metrics.flush();
    }
    const auto again = SharedObject::getLocal(dir_, "metrics");
    EXPECT_EQ(again.getString("clientId"), "0A1B2C3D-0000-1111-2222-333344445555");
    EXPECT_EQ(again.data()["count"], 3);
    EXPECT_FALSE(again.getString("count").has_value());
    EXPECT_FALSE(again.recoveryNote().has_value());
    const auto perms = fs::status(again.path()).permissions() & fs::perms::all;
    EXPECT_EQ(perms, fs::perms::owner_read | fs::perms::owner_write);
    // Only the store's file is left behind, no temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SharedObjectTest, FileCarriesFormatAndVersion)
{
    auto object = SharedObject::getLocal(dir_, "metrics");
    object.data()["clientId"] = "x";
    object.flush();
    std::ifstream in(object.path());
    const auto document = nlohmann::json::parse(in);
    EXPECT_EQ(document["format"], "vesk-shared-object");
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["name"], "metrics");
    EXPECT_EQ(document["data"]["clientId"], "x");
}

class SharedObjectDamageTest : public SharedObjectTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedObjectDamageTest, UnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    writeRaw("metrics", GetParam());
    auto object = SharedObject::getLocal(dir_, "metrics");
    EXPECT_TRUE(object.data().empty());
    EXPECT_TRUE(object.recoveryNote().has_value());
    EXPECT_TRUE(fs::exists(dir_ / "metrics.json.corrupt"));
    EXPECT_FALSE(fs::exists(dir_ / "metrics.json"));
    object.data()["clientId"] = "new";
    object.flush();
    EXPECT_EQ(SharedObject::getLocal(dir_, "metrics").getString("clientId"), "new");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SharedObjectDamageTest,
    ::testing::Values("", "{", "[1,2]", "{\"format\":\"other\",\"version\":1,\"data\":{}}",
                      "{\"format\":\"vesk-shared-object\",\"version\":2,\"data\":{}}",
                      "{\"format\":\"vesk-shared-object\",\"version\":\"1\",\"data\":{}}",
                      "{\"format\":\"vesk-shared-object\",\"version\":1,\"data\":[]}", "\xff\xfe garbage"));

TEST_F(SharedObjectTest, NamesThatCouldLeaveTheDirectoryAreRefused)
{
    for (const char* name : {"", "../metrics", "a/b", ".hidden", "metrics.json", "with space"}) {
        EXPECT_THROW((void)SharedObject::getLocal(dir_, name), Error) << name;
    }
    EXPECT_NO_THROW((void)SharedObject::getLocal(dir_, "Metrics_2-x"));
}

TEST_F(SharedObjectTest, TextThatIsNotUtf8IsAnErrorAndKeepsTheOldFile)
{
    auto object = SharedObject::getLocal(dir_, "metrics");
    object.data()["clientId"] = "good";
    object.flush();
    object.data()["clientId"] = std::string("\xff\xfe", 2);
    EXPECT_THROW(object.flush(), Error);
    EXPECT_EQ(SharedObject::getLocal(dir_, "metrics").getString("clientId"), "good");
}

TEST_F(SharedObjectTest, ClearDeletesTheFile)
{
    auto object = SharedObject::getLocal(dir_, "metrics");
    object.data()["a"] = 1;
    object.flush();
    object.clear();
    EXPECT_FALSE(fs::exists(object.path()));
    EXPECT_TRUE(object.data().empty());
}

TEST_F(SharedObjectTest, AtomicWriteIntoAMissingDirectoryFailsCleanly)
{
    try {
        AtomicFile::write(dir_ / "missing" / "file", "bytes");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create a temporary file for"), std::string::npos);
    }
}

TEST_F(SharedObjectTest, AtomicWriteReplacesTheWholeFile)
{
    fs::create_directories(dir_);
    const auto path = dir_ / "settings";
    AtomicFile::write(path, std::string(10000, 'a'));
    AtomicFile::write(path, "short");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "short");
}

} // namespace
} // namespace vesk::engine
