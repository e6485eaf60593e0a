/*
 * Exercises the synchronous helpers through one context per test. Decompression works in place on
 * a container's bytes, starting after the header, and must leave either the exact plain text or an
 * empty buffer. The document path is shared: the context sets it and the test reads it back
 * through its own pointer.
 */
#include "native/nativeutil/SyncFuncContext.hpp"

#include "native/nativeutil/ZContainer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk::native {
namespace {

class SyncFuncContextTest : public ::testing::Test {
protected:
    std::shared_ptr<DocumentPath> documents = std::make_shared<DocumentPath>();
    SyncFuncContext sync{documents};
};

TEST_F(SyncFuncContextTest, Lz4UncompressLeavesExactlyThePlainBytes)
{
    const std::string text = "scenario text " + std::string(400, 'q');
    // A maximum of 0 must still give the whole text, just as the exact size does.
    for (const std::uint32_t max : {static_cast<std::uint32_t>(text.size()), 0U}) {
        Bytes data = ZContainer::write(Bytes(text.begin(), text.end()));
        ASSERT_EQ(sync.lz4uncompressSync(data, ZContainer::kHeaderSize, max), 0) << max;
        EXPECT_EQ(std::string(data.begin(), data.end()), text) << max;
    }
}

TEST_F(SyncFuncContextTest, Lz4UncompressFailureLeavesTheBufferEmpty)
{
    const std::string text(400, 'q');
    Bytes data = ZContainer::write(Bytes(text.begin(), text.end()));
    data.resize(data.size() - 2);
    EXPECT_NE(sync.lz4uncompressSync(data, ZContainer::kHeaderSize, 400), 0);
    EXPECT_TRUE(data.empty());

    Bytes wrongSize = ZContainer::write(Bytes(text.begin(), text.end()));
    // The block is intact here but holds 400 bytes, so asking for 401 must fail.
    EXPECT_NE(sync.lz4uncompressSync(wrongSize, ZContainer::kHeaderSize, 401), 0);
    EXPECT_TRUE(wrongSize.empty());
}

TEST_F(SyncFuncContextTest, Xxhash32MatchesPublishedSeedZeroVectorsFromThePosition)
{
    const Bytes data{'h', 'e', 'a', 'd', 'a', 'b', 'c'};
    EXPECT_EQ(sync.xxhash32Sync(data, 4), 0x32D153FFU);
    // A position equal to the size is valid and hashes zero bytes; position 4 above hashes just
    // "abc".
    EXPECT_EQ(sync.xxhash32Sync(data, data.size()), 0x02CC5D05U);
}

TEST_F(SyncFuncContextTest, DocumentPathIsTheBaseOfRelativePaths)
{
    EXPECT_EQ(documents->resolve("a/b.xml"), "a/b.xml");
    sync.setDocumentPath("/data/docs");
    EXPECT_EQ(documents->resolve("a/b.xml"), "/data/docs/a/b.xml");
    EXPECT_EQ(documents->resolve("/abs/c.xml"), "/abs/c.xml");
}

} // namespace
} // namespace vesk::native
