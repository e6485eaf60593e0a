/*
 * Starts the native loader's workers, reads text resources through a raw file loader, and unpacks
 * "z" containers held in memory or on disk. The text path answers through a handler and reports
 * failure as an empty optional, while the container path returns its result directly and reports
 * failure by throwing. The container readers build on each other: the file variant reads the
 * bytes, and the text variant copies the decoded bytes into a string.
 */
#include "vesk/common/utils/NativeFileUtil.hpp"

#include "vesk/common/display/AsyncRawFileLoader.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Error.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace vesk::common {

external::NativeUtil& NativeFileUtil::initNativeUtil()
{
    return initNativeUtil(external::NativeUtil::getInstance());
}

external::NativeUtil& NativeFileUtil::initNativeUtil(external::NativeUtil& bridge)
{
    const int result = bridge.asyncLoaderInit(kLoaderWorkers);
    if (result != 0 && result != 1) {
        throw engine::Error("NativeUtil#asyncLoaderInit() failed: " + std::to_string(result));
    }
    return bridge;
}

void NativeFileUtil::loadText(const std::string& path, TextHandler handler)
{
    AsyncRawFileLoader loader(external::NativeUtil::getInstance());
    loadText(loader, path, std::move(handler));
}

void NativeFileUtil::loadText(IRawFileLoader& loader, const std::string& path, TextHandler handler)
{
    const std::string file = utils::AssetUtil::resolveNativeResFile(path);
    std::error_code error;
    // A missing file is answered right here, so the handler can run before loadText returns.
    if (!std::filesystem::is_regular_file(file, error)) {
        handler(path, std::nullopt);
        return;
    }
    const int type = file.ends_with(".txtz") ? io::NativeConstants::FILE_TYPE_COMPRESSED
                                             : io::NativeConstants::FILE_TYPE_RAW;
    // The path is captured by copy because the caller's string may be gone by the time the result
    // arrives.
    loader.load(file, type, [path, handler = std::move(handler)](RawLoadResult&& result) {
        // None means failure only; a successful load of zero bytes gives an empty string.
        if (result.refused || result.errorNumber != 0) {
            handler(path, std::nullopt);
            return;
        }
        handler(path, std::string(result.data.begin(), result.data.end()));
    });
}

std::string NativeFileUtil::readZ(std::span<const std::uint8_t> file, const std::string& url)
{
    const native::Bytes plain = readZBytes(file, url);
    return {plain.begin(), plain.end()};
}

native::Bytes NativeFileUtil::readZBytes(std::span<const std::uint8_t> file, const std::string& url)
{
    native::Bytes plain;
    if (native::ZContainer::read(file, plain) != native::NativeError::None) {
        throw engine::Error("Invalid file format: " + url);
    }
    return plain;
}

std::string NativeFileUtil::readZFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw engine::Error("Can't load file: " + file.string());
    }
    // Stream buffer iterators skip nothing, so whitespace and zero bytes reach the decoder
    // unchanged.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return readZ(bytes, file.string());
}

} // namespace vesk::common
