#include "engine/app/ArgumentError.hpp"
#include "engine/app/StackTrace.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

[[noreturn]] __attribute__((noinline)) void throwHere()
{
    throw ArgumentError("bad");
}

TEST(StackTraceTest, AnErrorRecordsWhereItWasThrownWithFileAndLine)
{
    try {
        throwHere();
    } catch (const Error& e) {
        EXPECT_EQ(e.toString(), "ArgumentError: bad");
        ASSERT_FALSE(e.stackTrace().empty());
        bool found = false;
        for (const auto& frame : e.stackTrace().frames()) {
            found = found || (frame.file.ends_with("StackTraceTest.cpp") && frame.line > 0);
        }
        EXPECT_TRUE(found) << e.stackTrace().toString();
    }
}

TEST(StackTraceTest, GivenFramesAndAnEmptyTrace)
{
    EXPECT_TRUE(StackTrace().empty());
    EXPECT_TRUE(StackTrace().frames().empty());
    const auto trace = StackTrace::fromFrames({{"f()", "a/b.cpp", 3}, {"g()", "", 0}});
    EXPECT_EQ(trace.toString(), "f() at a/b.cpp:3\ng()\n");
}

} // namespace
} // namespace vesk::engine
