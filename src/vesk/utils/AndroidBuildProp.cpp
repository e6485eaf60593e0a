/*
 * Picks three values out of a "key=value" text file while the object is constructed. A failure is
 * logged and not thrown, so callers learn of it through hasError(), which treats an empty value
 * like a missing one.
 */
#include "vesk/utils/AndroidBuildProp.hpp"

#include "vesk/utils/FileUtil.hpp"

#include <string_view>

namespace vesk::utils {
namespace {

// The text after the first "=" up to a second "=" or the end; "" without any "=".
std::string valueOf(std::string_view line)
{
    const auto first = line.find('=');
    if (first == std::string_view::npos) {
        return {};
    }
    // "key=a=b" gives "a".
    const auto rest = line.substr(first + 1);
    return std::string(rest.substr(0, rest.find('=')));
}

} // namespace

AndroidBuildProp::AndroidBuildProp(const std::filesystem::path& file, const external::LogSink& log)
{
    try {
        const auto text = FileUtil::readString(file);
        if (!text) {
            // Caught just below, so an unreadable file is logged in the same way as any other
            // error.
            throw std::runtime_error("cannot read " + file.string());
        }
        parse(*text);
    } catch (const std::exception& error) {
        log(std::string("AndroidBuildProp parse error ") + error.what());
    }
}

bool AndroidBuildProp::hasError() const
{
    return osReleaseVersion.empty() || productModel.empty() || buildId.empty();
}

void AndroidBuildProp::parse(const std::string& text)
{
    std::size_t start = 0;
    // A text ending in a newline brings `start` to its size; that last, empty line finds no
    // newline and leaves through the return below.
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.starts_with("ro.build.version.release")) {
            osReleaseVersion = valueOf(line);
        } else if (line.starts_with("ro.product.model")) {
            productModel = valueOf(line);
        } else if (line.starts_with("ro.build.id")) {
            buildId = valueOf(line);
        }
        // Reading stops as soon as all three values are filled. Until then, a later line for the
        // same property replaces the earlier value.
        if (!hasError() || end == std::string::npos) {
            return;
        }
        start = end + 1;
    }
}

} // namespace vesk::utils
