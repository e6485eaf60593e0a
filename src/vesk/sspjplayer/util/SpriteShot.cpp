/*
 * Draws one animation frame to a PNG from the command line. The arguments are parsed into options,
 * the project is loaded by stepping a private frame loop until the loaders answer, and a player on
 * a stage of the canvas's size draws the frame for the snapshot. Problems on the way are thrown as
 * exceptions, which the entry point turns into a message and exit status 1.
 */
#include "vesk/sspjplayer/util/SpriteShot.hpp"

#include "vesk/sspjplayer/data/Anime.hpp"
#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vesk::sspjplayer {
namespace {

constexpr const char* kProjectId = "SPRITE";
// The plain reader answers at the next scheduler step; a project of many files takes a few.
constexpr int kMaxLoadSteps = 10000;

// A file in its "z" form ("x.ssaez") is read by the native loader with its pictures as RQZ, as the
// client reads the resource tree; any other file in plain mode, with PNG or JPEG pictures.
std::shared_ptr<Project> loadProject(const std::string& file, engine::Juggler& juggler,
                                     engine::Renderer& renderer)
{
    // Only the last letter decides, so "x.ssaez" is native and "x.ssae" plain.
    const bool native = file.ends_with('z');
    RendererTextureBackend textures(renderer);
    PlainUrlReader reader(juggler, nullptr);
    external::StatusDrain drain;
    native::NativeUtilExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain};
    engine::FrameLoop loop;
    // Both subscriptions are held until the load ends. Stepping the loop then passes on the native
    // loader's statuses and advances the juggler, which the plain reader and the loaders' delayed
    // calls wait on.
    const engine::Subscription hook = drain.attach(loop);
    const engine::Subscription tick =
        loop.addFrameListener([&juggler](double dt) { juggler.advanceTime(dt); });
    // The context holds bare pointers to the locals above, so they are declared before the manager
    // and destroyed after it.
    auto context = std::make_shared<LoaderContext>();
    context->juggler = &juggler;
    context->textures = &textures;
    context->urls = &reader;
    context->nativeUtil = &bridge;
    // A sink that does nothing, because an empty one would send the trace to standard error.
    context->log = [](const std::string&) {};
    SspjLoaderManager manager(context);
    std::string url = std::filesystem::absolute(file).string();
    if (native) {
        const int started = bridge.asyncLoaderInit(4);
        // Both 0 and 1 count as started; any other status ends the load here.
        if (started != 0 && started != 1) {
            throw engine::Error("NativeUtil#asyncLoaderInit() failed: " + std::to_string(started));
        }
        auto options = std::make_shared<LoaderOptions>("nativeLz4");
        // The loaders name files below the project's absolute URL, without its leading "/".
        options->setNativePathResolver([](const std::string& path) {
            return std::filesystem::path(path).is_absolute() ? path : "/" + path;
        });
        // The loader is given the name without its "z": "/a/x.ssaez" becomes "/a/x.ssae". The
        // string cannot be empty, as native mode requires that last letter.
        url.pop_back();
        manager.addUrl(url, kProjectId, nullptr, nullptr, options);
    } else {
        manager.addUrl(url, kProjectId);
    }
    // Set by the handlers while the loop steps; either one ends the wait.
    bool done = false;
    std::vector<std::string> failures;
    manager.start([&](SspjLoaderManager&) { done = true; },
                  [&](SspjLoaderManager&, const std::vector<std::string>& texts) { failures = texts; });
    // The native workers run in real time; the plain reader answers at the next steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Native loads are limited by the clock, since steps may pass faster than the workers finish;
    // plain loads are limited by the number of steps.
    for (int step = 0; !done && failures.empty() &&
                       (native ? std::chrono::steady_clock::now() < deadline : step < kMaxLoadSteps);
         ++step) {
        loop.step();
    }
    // Failures are looked at first, so the error names the failed jobs, joined as "a, b", rather
    // than reporting a missing answer.
    if (!failures.empty()) {
        std::string text;
        for (const auto& failure : failures) {
            text += (text.empty() ? "" : ", ") + failure;
        }
        throw engine::Error("Can't load " + file + ": " + text);
    }
    if (!done) {
        throw engine::Error("Can't load " + file + ": no answer");
    }
    return manager.result().at(kProjectId);
}

// Accepts a number only if stoi consumed the whole text: "12x" stops after 2 of 3 characters and
// is refused, as are "abc" and "-1".
int frameNumber(const std::string& text)
{
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 0) {
        throw engine::Error("--frame needs a frame number, not '" + text + "'");
    }
    return value;
}

} // namespace

// Walks the arguments once, pointing `target` at the field that takes the next one. Unknown
// arguments are passed over, and a repeated option keeps its last value.
std::optional<SpriteShotOptions> SpriteShot::parse(const std::vector<std::string>& arguments)
{
    bool asked = false;
    SpriteShotOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        std::string* target = nullptr;
        // Holds the text of --frame until it is converted below, as the option's field is an int.
        std::string frame;
        if (name == "--sprite") {
            asked = true;
            target = &options.file;
        } else if (name == "--pack") {
            target = &options.pack;
        } else if (name == "--anime") {
            target = &options.anime;
        } else if (name == "--screenshot") {
            target = &options.screenshot;
        } else if (name == "--frame") {
            target = &frame;
        } else {
            continue;
        }
        if (i + 1 >= arguments.size()) {
            throw engine::Error(name + " needs a value");
        }
        *target = arguments[++i];
        // Tells by address that the value just stored was the frame's.
        if (target == &frame) {
            options.frame = frameNumber(frame);
        }
    }
    if (!asked) {
        return std::nullopt;
    }
    if (options.file.empty() || options.screenshot.empty()) {
        throw engine::Error("--sprite needs a file and --screenshot OUT.png");
    }
    return options;
}

void SpriteShot::write(const SpriteShotOptions& options)
{
    // Declared before the renderer and therefore destroyed after it. Its 64 x 64 size does not set
    // the stage's, which comes from the canvas.
    engine::SdlWindow window({.width = 64, .height = 64, .headless = true});
    auto renderer = std::make_unique<engine::Renderer>();
    engine::Juggler juggler;
    const auto project = loadProject(options.file, juggler, *renderer);
    const std::shared_ptr<AnimePack> pack = project->getAnimePack(options.pack);
    if (!pack) {
        throw engine::Error("AnimePack not found: " + options.pack);
    }
    const auto anime = pack->getAnime(options.anime);
    if (!anime) {
        throw engine::Error("Anime not found: " + options.anime);
    }
    // Frames count from 0, so 30 frames end at 29 and asking for 30 is an error.
    if (options.frame >= anime->frameCount()) {
        throw engine::Error("Frame " + std::to_string(options.frame) + " is past the last frame " +
                            std::to_string(anime->frameCount() - 1) + " of " + anime->name());
    }
    // Rounded up so that no part of a pixel is cut off, and at least 1: 100.2 becomes 101, and 0
    // becomes 1.
    const auto width = static_cast<float>(std::max(1.0, std::ceil(anime->canvasWidth())));
    const auto height = static_cast<float>(std::max(1.0, std::ceil(anime->canvasHeight())));
    auto stage = std::make_shared<engine::Stage>(width, height);
    auto player = std::make_shared<AnimePlayer>(project, AnimePlayerContext{&juggler, renderer.get()});
    // Set before start(), so that the clock does not play on; the wanted frame is drawn directly
    // below.
    player->setIsAutoPlay(false);
    stage->addChild(player);
    // Takes the names from the objects found, since those in the options may be empty to ask for
    // the first.
    player->start(pack->name(), anime->name());
    AnimePlayer::layoutAtCenter(*player);
    player->drawFrame(options.frame);
    // The snapshot needs the player on the stage and the project's textures, so everything is
    // disposed only afterwards.
    engine::PngFile::write(options.screenshot, renderer->snapshotStage(*stage));
    player->dispose();
    stage->dispose();
    project->dispose();
}

std::string SpriteShot::usage()
{
    // Opens with "or:" because it continues the usage lines of the program's own help.
    return "   or: vesk --sprite FILE [--pack NAME] [--anime NAME] [--frame N] --screenshot OUT.png\n"
           "  --sprite FILE         draw one frame of an animation of the sprite project FILE (a project,\n"
           "                        pack or cell-map file, plain or \"z\") headless, write it and quit\n"
           "    --pack NAME         the animation pack (default: the first)\n"
           "    --anime NAME        the animation (default: the pack's first)\n"
           "    --frame N           the frame, counted from 0 (default: 0)\n"
           "    --screenshot OUT.png  the PNG to write\n";
}

std::optional<int> SpriteShot::run(int argc, char** argv)
{
    // Skips the program name; the min() keeps the range valid when argc is 0.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    try {
        const auto options = parse(arguments);
        // No status tells the caller that the aid was not asked for, so it can go on with its
        // normal start.
        if (!options) {
            return std::nullopt;
        }
        write(*options);
        std::printf("vesk: wrote %s\n", options->screenshot.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk --sprite: %s\n", e.what());
        return 1;
    }
}

} // namespace vesk::sspjplayer
