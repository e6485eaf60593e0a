// The real content/ tree built twice gives the same bytes, and every file it writes loads
// through the client's own readers by its kind.

#include "content/build/ContentBuilder.hpp"

#include "engine/timeline/BundleConfig.hpp"
#include "native/nativeutil/JpegDecoder.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(VESK_SOURCE_DIR) / "content";

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Loads one file the way the client reads its kind; a failure names the file.
void load(const std::string& name, const FileBytes& bytes)
{
    SCOPED_TRACE(name);
    if (endsWith(name, ".jpg")) {
        native::BgraImage image;
        EXPECT_EQ(native::JpegDecoder::decode(bytes, image), native::NativeError::None);
    } else if (endsWith(name, ".rqz")) {
        native::BgraImage image;
        EXPECT_EQ(native::RqzContainer::read(bytes, image), native::NativeError::None);
    } else if (endsWith(name, "z")) {
        native::Bytes plain;
        ASSERT_EQ(native::ZContainer::read(bytes, plain), native::NativeError::None);
        if (!endsWith(name, ".txtz")) {
            pugi::xml_document document;
            EXPECT_TRUE(document.load_buffer(plain.data(), plain.size()));
        }
    } else if (endsWith(name, ".tlb")) {
        EXPECT_NO_THROW(
            static_cast<void>(engine::BundleConfig::parse(std::string(bytes.begin(), bytes.end()))));
    } else if (endsWith(name, ".json")) {
        EXPECT_FALSE(nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false).is_discarded());
    } else {
        ADD_FAILURE() << "no reader for " << name;
    }
}

FileTree readBack(const fs::path& folder)
{
    FileTree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            tree[fs::relative(entry.path(), folder).generic_string()] =
                FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

TEST(ContentRoundTripTest, TheSampleTreeBuildsTheSameBytesTwiceAndEveryFileLoads)
{
    const vesk::testing::TempDirectory first{"content-a"};
    const vesk::testing::TempDirectory second{"content-b"};
    const ContentBuilder builder;
    builder.write(kContent, first.path());
    builder.write(kContent, second.path());
    const FileTree a = readBack(first.path());
    ASSERT_EQ(a, readBack(second.path()));

    for (const char* needed :
         {"pkg/ui/start/image/mervane_logo.jpg", "pkg/ui/start/image/start_caution.jpg",
          "pkg/loading/loading.tlb", "pkg/loading/loading@1x.rqz", "res/versions.json"}) {
        EXPECT_TRUE(a.contains(needed)) << needed;
    }
    for (const auto& [name, bytes] : a) {
        load(name, bytes);
    }
}

} // namespace
} // namespace vesk::content
