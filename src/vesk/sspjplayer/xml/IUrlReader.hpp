#pragma once
// Plain-mode reads: a text file or an image by URL (a file path or an https address). Answers
// arrive in a later frame, never within the call.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk::sspjplayer {

// A decoded image: BGRA bytes with straight alpha, rows top first.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

class IUrlReader {
public:
    virtual ~IUrlReader() = default;
    // Nothing when the URL cannot be read.
    virtual void readText(const std::string& url, std::function<void(std::optional<std::string>)> done) = 0;
    // Decodes as it loads; nothing when the URL cannot be read or decoded.
    virtual void readImage(const std::string& url, std::function<void(std::optional<DecodedImage>)> done) = 0;
};

} // namespace vesk::sspjplayer
