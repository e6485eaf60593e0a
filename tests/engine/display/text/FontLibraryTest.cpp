/*
 * Checks that font faces and font look-ups raise an Error naming the library that could not be
 * loaded, and that both work again once the installed libraries are back. Each case swaps in a set
 * of library files through a static override, which outlives the call that sets it.
 */
#include "engine/display/text/detail/FontLibrary.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/text/FontFace.hpp"
#include "engine/display/text/FontLocator.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vesk::engine {
namespace {

using detail::FontLibrary;

class FontLibraryTest : public ::testing::Test {
protected:
    // Drops the override even when a test stops early, so later tests in the process get the
    // installed libraries.
    void TearDown() override { FontLibrary::useFilesForTests(std::nullopt); }
};

// The message of what `call` throws; empty when it throws nothing.
std::string failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

TEST_F(FontLibraryTest, WithoutALibraryFacesAndLookUpsFailWithTheReasonAndWorkOnceItIsBack)
{
    // The look-up needs working libraries, so it comes before the first override.
    const std::optional<FontFileRef> file = FontLocator::find("Noto Sans CJK JP", "Regular");
    ASSERT_TRUE(file);
    const FontLibrary::Files installed = FontLibrary::Files::installed();
    struct Case {
        FontLibrary::Files files;
        std::string what;
    };
    const Case cases[] = {
        {{"libvesk-no-such-freetype.so", installed.harfbuzz, installed.fontconfig},
         "Can't load libvesk-no-such-freetype.so: "},
        // A library that opens but lacks the functions.
        {{installed.freetype, installed.freetype, installed.fontconfig},
         "Can't load " + installed.freetype + ": no hb_language_from_string"},
        {{installed.freetype, installed.harfbuzz, "libvesk-no-such-fontconfig.so"},
         "Can't load libvesk-no-such-fontconfig.so: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontLibrary::useFilesForTests(c.files);
        // An empty message fails this too: no case's text is a prefix of it.
        EXPECT_EQ(failure([&file] { FontFace face(*file); }).rfind(c.what, 0), 0u);
        EXPECT_EQ(failure([] {
                      static_cast<void>(FontLocator::find("Noto Sans CJK JP", "Regular"));
                  }).rfind(c.what, 0),
                  0u);
    }
    FontLibrary::useFilesForTests(std::nullopt);
    EXPECT_TRUE(FontFace(*file).hasGlyph(U'あ'));
}

} // namespace
} // namespace vesk::engine
