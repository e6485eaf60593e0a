#include "engine/app/LaunchOptions.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::engine {
namespace {

LaunchOptions parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "vesk");
    return LaunchOptions::parse(static_cast<int>(args.size()), args.data());
}

TEST(LaunchOptionsTest, HeadlessDeveloperRun)
{
    const auto options =
        parse({"--headless", "--frames", "120", "--screenshot=out.png", "--data-dir", "/tmp/d", "x"});
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 120u);
    EXPECT_EQ(options.screenshot, "out.png");
    EXPECT_EQ(options.dataDirectory, "/tmp/d");
    EXPECT_TRUE(options.applicationDirectory.empty());
    EXPECT_EQ(options.arguments, std::vector<std::string>{"x"});
}

TEST(LaunchOptionsTest, NoOptionsKeepTheDefaults)
{
    const auto options = parse({});
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.frames.has_value());
    EXPECT_TRUE(options.dataDirectory.empty());
}

TEST(LaunchOptionsTest, FaultsAreNamed)
{
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases{
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames needs a positive whole number, not \"0\""},
        {{"--frames=12x"}, "--frames needs a positive whole number, not \"12x\""},
        {{"--frames", "-3"}, "--frames needs a positive whole number, not \"-3\""},
        {{"--fullscreen"}, "Unknown option: --fullscreen"},
    };
    for (const auto& [args, message] : cases) {
        try {
            (void)parse(args);
            ADD_FAILURE() << message;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

} // namespace
} // namespace vesk::engine
