// Atlas XML of any shape gives regions or a TextureError, never a crash.

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TextureAtlas.hpp"
#include "engine/display/TextureError.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace vesk::engine;

// Members are built from top to bottom and destroyed in reverse, so the sheet goes before the
// renderer it was made with, and the renderer before the window.
struct Gpu {
    SdlWindow window{{.width = 16, .height = 16, .headless = true}};
    Renderer renderer;
    std::shared_ptr<Texture> sheet;

    Gpu()
    {
        const std::vector<std::uint8_t> pixels(64 * 64 * 4, 255);
        sheet = Texture::fromBgra(renderer, pixels, 64, 64, 2);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and shared by all later ones, so the window and texture are not set
    // up again for each run.
    static Gpu gpu;
    try {
        // The view takes its length from size, since the input bytes have no terminating zero.
        const TextureAtlas atlas(gpu.sheet, std::string_view(reinterpret_cast<const char*>(data), size));
        for (const auto& texture : atlas.textures()) {
            (void)texture->rootUv({1, 1});
        }
    } catch (const TextureError&) {
    }
    return 0;
}
