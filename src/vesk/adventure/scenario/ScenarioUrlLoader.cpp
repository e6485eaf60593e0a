/*
 * Turns one scenario file into a model in two steps split over frames. The load picks a file on
 * disk and hands it to the raw loader, whose callback keeps the bytes in bytes_ and schedules the
 * parse. The parse consumes those bytes and leaves the model in result_. Progress passes through
 * one function, so ratio_ is up to date before the handler sees it.
 */
#include "vesk/adventure/scenario/ScenarioUrlLoader.hpp"

#include "vesk/adventure/scenario/ScenarioReader.hpp"
#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vesk::adventure::scenario {
namespace {

constexpr double kParseDelay = 0.001;

// Only the last five characters are compared, those of the URL lowered first, so "a/B.XmlZ"
// becomes "a/B" plus Scenario::SUFFIX. A URL with another ending, or shorter than the suffix,
// comes back unchanged.
std::string plainForm(std::string url)
{
    constexpr std::string_view suffix = ".xmlz";
    if (url.size() >= suffix.size() &&
        std::equal(suffix.begin(), suffix.end(), url.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        url.replace(url.size() - suffix.size(), suffix.size(), Scenario::SUFFIX);
    }
    return url;
}

std::string describe(const common::RawLoadResult& loaded, const std::string& path)
{
    if (loaded.refused) {
        return "Scenario load refused: " + path + " (error " + std::to_string(loaded.errorNumber) + ")";
    }
    return "Scenario load failed: " + path + " (error " + std::to_string(loaded.errorNumber) + ")";
}

} // namespace

ScenarioUrlLoader::ScenarioUrlLoader(std::string url, common::IRawFileLoader& rawLoader,
                                     engine::Juggler& juggler)
    : url_(plainForm(std::move(url))), rawLoader_(rawLoader), schedule_(juggler)
{
}

void ScenarioUrlLoader::report(double ratio)
{
    ratio_ = ratio;
    if (progressHandler_) {
        progressHandler_(ratio);
    }
}

void ScenarioUrlLoader::load(ProgressHandler progressHandler)
{
    progressHandler_ = std::move(progressHandler);
    const std::string compressed = url_ + "z";
    std::error_code error;
    // With an error code passed in, a failed check does not throw; it counts as absent and the
    // plain form is read.
    const bool useCompressed = std::filesystem::is_regular_file(compressed, error);
    const std::string path = useCompressed ? compressed : url_;
    const int type =
        useCompressed ? io::NativeConstants::FILE_TYPE_COMPRESSED : io::NativeConstants::FILE_TYPE_RAW;
    report(START_RATIO);
    rawLoader_.load(path, type, guard_.wrap([this, path](common::RawLoadResult&& loaded) {
        onRead(std::move(loaded), path);
    }));
}

void ScenarioUrlLoader::onRead(common::RawLoadResult&& loaded, const std::string& path)
{
    if (loaded.refused || loaded.errorNumber != 0) {
        if (errorHandler) {
            errorHandler(describe(loaded, path));
        }
        return;
    }
    bytes_ = std::move(loaded.data);
    // Armed at the next advance, the delay runs out one advance later, after a frame has drawn 50 %.
    schedule_.delayCall([this] { schedule_.delayCall([this] { parse(); }, kParseDelay); }, 0);
    report(READ_RATIO);
}

void ScenarioUrlLoader::parse()
{
    // Moved to a local, so the buffer is freed even when the reader throws.
    native::Bytes bytes = std::move(bytes_);
    bytes_ = {};
    Scenario::Ptr scenario =
        ScenarioReader::readBuffer(bytes.data(), bytes.size(), url_, utils::AssetUtil::resDir());
    bytes = {};
    // Stored before the last report, so a handler called with 1 can already fetch the model.
    result_ = std::move(scenario);
    report(1.0);
}

} // namespace vesk::adventure::scenario
