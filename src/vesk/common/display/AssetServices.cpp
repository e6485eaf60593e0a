/*
 * Builds the set of functions through which assets reach the loader, the decoders, the renderer
 * and the font registry. standard() creates the timers, the sound decoder and the decode queue
 * once and shares them with the lambdas that use them, so they live as long as the services or the
 * juggler hold them. Timers and finished sounds move on only while that juggler advances. Pictures
 * go from encoded bytes to BGRATextureData and from there into a texture, either in one step with
 * makeTexture or by createTexture followed by an upload.
 */
#include "vesk/common/display/AssetServices.hpp"

#include "vesk/common/display/AsyncRawFileLoader.hpp"
#include "vesk/common/display/MillisecondTimers.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Animatable.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/FontRegistry.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/sound/SoundDecoder.hpp"

#include <png.h>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>

namespace vesk::common {
namespace {

// Reads in libpng's two steps: the first parses the header and gives the size, the second fills a
// buffer that the caller has allocated. Both report failure by returning zero, which becomes an
// engine::Error with libpng's message.
BGRATextureData decodePngBytes(std::span<const std::uint8_t> bytes)
{
    png_image image{};
    // libpng refuses an image struct whose version is not set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        throw engine::Error(std::string("Can't decode PNG: ") + image.message);
    }
    // The format must be chosen before PNG_IMAGE_SIZE, which derives the byte count from it: 10 by
    // 4 pixels at 4 bytes each need 160 bytes.
    image.format = PNG_FORMAT_BGRA;
    BGRATextureData picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.data.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first. No background colour is needed
    // because the format keeps the alpha channel.
    if (png_image_finish_read(&image, nullptr, picture.data.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        throw engine::Error(std::string("Can't decode PNG: ") + image.message);
    }
    return picture;
}

// Sounds decoded one after the other on worker threads, handed back in order as the juggler
// advances.
class SoundDecodes final : public engine::Animatable {
public:
    using Done = std::function<void(std::shared_ptr<engine::Sound>)>;

    explicit SoundDecodes(std::shared_ptr<const engine::SoundDecoder> decoder) : decoder_(std::move(decoder))
    {
    }
    SoundDecodes(const SoundDecodes&) = delete;
    SoundDecodes& operator=(const SoundDecodes&) = delete;
    ~SoundDecodes() override = default;

    // Queues one decode and returns without waiting for it. The job owns its bytes and name, so
    // the caller's buffers may go at once; it also uses this object, which therefore must outlive
    // it.
    void add(native::Bytes bytes, std::string name, Done done)
    {
        // The audio device opens here, on the frame thread, like the sound backend's.
        decoder_->open();
        auto decoding =
            std::async(std::launch::async, [this, bytes = std::move(bytes), name = std::move(name)] {
                // Each job may have its own thread, but the lock lets only one of them use the
                // decoder at a time.
                const std::lock_guard lock(decoding_);
                return std::const_pointer_cast<engine::Sound>(decoder_->decode(bytes, name));
            });
        pending_.push_back({std::move(decoding), std::move(done)});
    }

    // Polls the queue instead of using the elapsed time. Only the front entry is tested, which
    // keeps the order asked: if the first sound takes 300 ms and the second 20 ms, the second
    // waits for the first.
    void advanceTime(double) override
    {
        while (!pending_.empty() &&
               pending_.front().sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            // The entry leaves the queue before its result is used, so a decoding error thrown by
            // get() can't meet the same entry again, and the callback may add further sounds.
            Pending ready = std::move(pending_.front());
            pending_.pop_front();
            ready.done(ready.sound.get());
        }
    }
    // An empty queue is not the end, since sounds can be added at any time.
    [[nodiscard]] bool isFinished() const override { return false; }

private:
    struct Pending {
        std::future<std::shared_ptr<engine::Sound>> sound;
        Done done;
    };
    std::shared_ptr<const engine::SoundDecoder> decoder_;
    std::mutex decoding_;
    // Declared last: waiting for the decodes to end comes first when this goes.
    std::deque<Pending> pending_;
};

} // namespace

// The lambdas that make textures keep a reference to the renderer, so it must outlive the returned
// services and their copies.
AssetServices AssetServices::standard(engine::Juggler& juggler, engine::Renderer& renderer)
{
    AssetServices services;
    services.loader = std::make_shared<AsyncRawFileLoader>(external::NativeUtil::getInstance());
    auto timers = std::make_shared<MillisecondTimers>();
    juggler.add(timers);
    services.setTimeout = [timers](std::function<void()> callback, double milliseconds) {
        timers->add(std::move(callback), milliseconds);
    };
    services.makeTexture = [&renderer](const BGRATextureData& picture) {
        return engine::Texture::fromBgra(renderer, picture.data, picture.width, picture.height,
                                         static_cast<float>(picture.scale));
    };
    // Only the pixels are passed on, without width or height, so the picture must have the size
    // the texture was created with.
    services.uploadTexture = [](engine::Texture& texture, const BGRATextureData& picture) {
        texture.root().uploadBgra(picture.data);
    };
    services.contextLost = [] { return false; };
    auto decoder = std::make_shared<engine::SoundDecoder>();
    services.decodeSound = [decoder](std::span<const std::uint8_t> bytes, const std::string& name) {
        return std::const_pointer_cast<engine::Sound>(decoder->decode(bytes, name));
    };
    auto decodes = std::make_shared<SoundDecodes>(decoder);
    juggler.add(decodes);
    services.decodeSoundAsync = [decodes](native::Bytes bytes, std::string name, SoundDecodes::Done done) {
        decodes->add(std::move(bytes), std::move(name), std::move(done));
    };
    services.decodePng = [](std::span<const std::uint8_t> bytes) {
        // The length is tested first so that short input is never indexed; whatever lacks the PNG
        // start goes to the other decoder.
        if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') {
            return decodePngBytes(bytes);
        }
        auto image = sspjplayer::PlainUrlReader::decode(bytes);
        if (!image) {
            throw engine::Error("Can't decode image");
        }
        BGRATextureData picture;
        picture.width = image->width;
        picture.height = image->height;
        picture.data.assign(image->bgra.begin(), image->bgra.end());
        return picture;
    };
    services.createTexture = [&renderer](const BGRATextureData& picture) {
        return std::make_shared<engine::Texture>(engine::ConcreteTexture::create(
            renderer, picture.width, picture.height, static_cast<float>(picture.scale), false));
    };
    // The GL here has no asynchronous uploads: the upload is done at once and reported ready.
    services.uploadTextureAsync = [](engine::Texture& texture, const BGRATextureData& picture,
                                     std::function<void(int)> done) {
        // The callback runs inside this call, so a caller must have its own state ready before it
        // asks for the upload.
        texture.root().uploadBgra(picture.data);
        done(0);
    };
    services.asyncTextureEnabled = [] { return utils::DeviceUtil::asyncTextureEnabled(); };
    services.registerBitmapFont = [](const std::string& name, std::shared_ptr<const engine::BitmapFont> font,
                                     std::shared_ptr<engine::Texture> page) {
        engine::FontRegistry::shared().registerBitmapFont(name, std::move(font), std::move(page));
    };
    // The members audio, trace and loadUrl are still empty here; an owner that needs them sets
    // them afterwards.
    return services;
}

} // namespace vesk::common
