/*
 * Fills a table of function pointers from three shared libraries, one library at a time. The
 * process-wide instance sits behind a single holder, which both shared() and the test override go
 * through.
 */
#include "engine/display/text/detail/FontLibrary.hpp"

#include "engine/app/SharedLibrary.hpp"

namespace vesk::engine::detail {
namespace {

OpenedOnFirstUse<FontLibrary>& opened()
{
    static OpenedOnFirstUse<FontLibrary> state;
    return state;
}

} // namespace

FontLibrary::Files FontLibrary::Files::installed()
{
    return {
        .freetype = "libfreetype.so.6", .harfbuzz = "libharfbuzz.so.0", .fontconfig = "libfontconfig.so.1"};
}

FontLibrary::FontLibrary(const Files& files)
{
// The name serves as both the symbol looked up and the member that receives it, so an entry added
// to a header list is declared and resolved together.
#define VESK_FONT_RESOLVE(name) library.resolve(#name, name);
    {
        const SharedLibrary library(files.freetype);
        VESK_FREETYPE_FUNCTIONS(VESK_FONT_RESOLVE)
    }
    {
        const SharedLibrary library(files.harfbuzz);
        VESK_HARFBUZZ_FUNCTIONS(VESK_FONT_RESOLVE)
    }
    {
        const SharedLibrary library(files.fontconfig);
        VESK_FONTCONFIG_FUNCTIONS(VESK_FONT_RESOLVE)
    }
#undef VESK_FONT_RESOLVE
}

std::shared_ptr<const FontLibrary> FontLibrary::shared()
{
    return opened().get();
}

void FontLibrary::useFilesForTests(std::optional<Files> files)
{
    opened().useFiles(std::move(files));
}

} // namespace vesk::engine::detail
