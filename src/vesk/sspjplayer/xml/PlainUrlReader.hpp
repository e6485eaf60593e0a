#pragma once
// The plain-mode reader: local files, answered at the next scheduler step, and http(s) addresses
// through the HTTP client. Images are decoded as they arrive: PNG with libpng, JPEG with
// libjpeg-turbo, to straight-alpha BGRA.

#include "vesk/sspjplayer/xml/IUrlReader.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace vesk::engine {
class HttpClient;
class Juggler;
} // namespace vesk::engine

namespace vesk::sspjplayer {

class PlainUrlReader final : public IUrlReader {
public:
    // A null client refuses http(s) addresses.
    PlainUrlReader(engine::Juggler& juggler, engine::HttpClient* http);

    void readText(const std::string& url, std::function<void(std::optional<std::string>)> done) override;
    void readImage(const std::string& url, std::function<void(std::optional<DecodedImage>)> done) override;

    // A PNG or JPEG file's pixels; nothing for anything else or a damaged file.
    [[nodiscard]] static std::optional<DecodedImage> decode(std::span<const std::uint8_t> file);

private:
    void read(const std::string& url, std::function<void(std::optional<std::string>)> done);

    engine::Juggler& juggler_;
    engine::HttpClient* http_;
};

} // namespace vesk::sspjplayer
