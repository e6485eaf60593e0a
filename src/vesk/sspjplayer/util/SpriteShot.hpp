#pragma once
// The developer aid behind `vesk --sprite FILE --anime NAME --frame N --screenshot OUT.png`: loads
// a project (a project, pack or cell-map file with its pictures beside it: plain XML with PNG or
// JPEG pictures, or the "z" form with RQZ pictures), draws one frame of one animation headless,
// its canvas filling the picture, and writes it as a PNG.

#include <optional>
#include <string>
#include <vector>

namespace vesk::sspjplayer {

struct SpriteShotOptions {
    std::string file;
    // Empty: the first pack.
    std::string pack;
    // Empty: the pack's first animation.
    std::string anime;
    int frame = 0;
    std::string screenshot;
};

class SpriteShot {
public:
    SpriteShot() = delete;

    // The exit status when the arguments ask for the aid, nothing otherwise; errors go to
    // standard error.
    [[nodiscard]] static std::optional<int> run(int argc, char** argv);
    // The aid's lines of `vesk --help`.
    [[nodiscard]] static std::string usage();
    // Nothing without "--sprite"; throws Error for a missing or malformed value.
    [[nodiscard]] static std::optional<SpriteShotOptions> parse(const std::vector<std::string>& arguments);
    // Throws Error when the project does not load or the animation or frame is not there.
    static void write(const SpriteShotOptions& options);
};

} // namespace vesk::sspjplayer
