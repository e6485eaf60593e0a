/*
 * Turns an address into text or decoded pixels for the plain mode. Both public reads share read(),
 * which picks the HTTP client or the disk by the address's prefix and hands on an empty optional
 * when it gets nothing. An image read adds one step, decode(), which chooses the decoder by the
 * file's leading bytes and not by its extension or content type.
 */
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"

#include "engine/app/HttpClient.hpp"
#include "engine/display/Juggler.hpp"
#include "native/nativeutil/JpegDecoder.hpp"

#include <png.h>

#include <fstream>
#include <iterator>

namespace vesk::sspjplayer {

namespace {

// Bounds the buffer a PNG header can ask for: 8192 x 8192 pixels at 4 bytes each is 256 MiB.
constexpr std::uint32_t MAX_SIDE = 8192;

bool isHttp(const std::string& url)
{
    return url.starts_with("https://") || url.starts_with("http://");
}

std::optional<std::string> readFile(const std::string& url)
{
    const std::string path = url.starts_with("file://") ? url.substr(7) : url;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<DecodedImage> decodePng(std::span<const std::uint8_t> file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return std::nullopt;
    }
    // The sizes come from the file's header, so they are checked before the buffer is sized from
    // them.
    if (image.width == 0 || image.height == 0 || image.width > MAX_SIDE || image.height > MAX_SIDE) {
        png_image_free(&image);
        return std::nullopt;
    }
    // The format must be set before PNG_IMAGE_SIZE, which derives the byte count from it; libpng
    // then converts the file's own pixel layout to four bytes a pixel.
    image.format = PNG_FORMAT_BGRA;
    DecodedImage decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

} // namespace

PlainUrlReader::PlainUrlReader(engine::Juggler& juggler, engine::HttpClient* http)
    : juggler_(juggler), http_(http)
{
}

void PlainUrlReader::read(const std::string& url, std::function<void(std::optional<std::string>)> done)
{
    if (isHttp(url)) {
        if (!http_) {
            // The refusal goes through the juggler, so the caller doesn't get its answer while
            // still inside read().
            juggler_.delayCall([done] { done(std::nullopt); }, 0);
            return;
        }
        http_->get(url, [done](const engine::HttpResponse& response) {
            done(response.answered() && response.status == 200 ? std::optional(response.body) : std::nullopt);
        });
        return;
    }
    // The file is read here, during the call; the delay applies to the answer alone. An empty file
    // gives an empty string, not nullopt.
    juggler_.delayCall([done, bytes = readFile(url)] { done(bytes); }, 0);
}

void PlainUrlReader::readText(const std::string& url, std::function<void(std::optional<std::string>)> done)
{
    read(url, std::move(done));
}

void PlainUrlReader::readImage(const std::string& url, std::function<void(std::optional<DecodedImage>)> done)
{
    read(url, [done](std::optional<std::string> bytes) {
        if (!bytes) {
            done(std::nullopt);
            return;
        }
        done(decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}));
    });
}

std::optional<DecodedImage> PlainUrlReader::decode(std::span<const std::uint8_t> file)
{
    // png_sig_cmp gives 0 on a match. The length test comes first because it looks at 8 bytes.
    if (file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0) {
        return decodePng(file);
    }
    if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) {
        native::BgraImage image;
        if (native::JpegDecoder::decode(file, image) != native::NativeError::None || image.pixels.empty()) {
            return std::nullopt;
        }
        return DecodedImage{static_cast<int>(image.width), static_cast<int>(image.height),
                            std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.end())};
    }
    return std::nullopt;
}

} // namespace vesk::sspjplayer
