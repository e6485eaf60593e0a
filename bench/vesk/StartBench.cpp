// Process start to the first drawn frame: the client (`vesk --headless --frames 1`, which draws its
// first frame with the start-up's logo and exits) against the engine's own start, a program that opens
// the same headless window and renderer, draws one frame of a stage and exits (this program run with
// --engine-first-frame) (target: at most 1.2). Each round starts one process of each, in turns, and
// waits for it; the figure is the median of the rounds' ratios. The client's packaged files (the
// logo among them) are written by the content tool first, as scripts/run does.

#include "ui/InterleavedRatio.hpp"
#include "ui/RatioReporter.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string& self()
{
    static std::string path;
    return path;
}

// The process's exit code, or -1 when it could not start or did not exit. Its output goes to
// /dev/null, its errors to ours.
int runProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int engineFirstFrame()
{
    vesk::engine::SdlWindow window({.width = 640, .height = 1136, .headless = true});
    vesk::engine::Renderer renderer;
    auto stage = std::make_shared<vesk::engine::Stage>(640, 1136);
    stage->addChild(std::make_shared<vesk::engine::Quad>(200, 100, 0xFFFFFF));
    renderer.renderStage(*stage, window.drawableWidth(), window.drawableHeight());
    window.swap();
    return 0;
}

vesk::bench::RatioSpread& measured()
{
    static vesk::bench::RatioSpread spread;
    return spread;
}

constexpr int ROUNDS = 21;

void clientAgainstEngineStart(benchmark::State& state)
{
    const auto root =
        std::filesystem::temp_directory_path() / ("vesk-start-bench-" + std::to_string(::getpid()));
    const auto app = root / "app";
    if (runProcess({VESK_CONTENT_EXE, "build", VESK_SOURCE_DIR "/content", app.string()}) != 0) {
        state.SkipWithError("the content tool could not write the packaged files");
        std::filesystem::remove_all(root);
        return;
    }
    const std::vector<std::string> client = {VESK_EXE,    "--headless", "--frames",
                                             "1",         "--data-dir", (root / "data").string(),
                                             "--app-dir", app.string()};
    const std::vector<std::string> engine = {self(), "--engine-first-frame"};
    for (auto _ : state) {
        measured() = vesk::bench::interleavedRatio(
            ROUNDS, 1, [&client] { return runProcess(client) == 0; },
            [&engine] { return runProcess(engine) == 0; });
    }
    std::filesystem::remove_all(root);
    if (measured().rounds == 0) {
        state.SkipWithError("vesk or the engine's first frame did not exit cleanly");
        return;
    }
    state.counters["client_ms"] = measured().measuredMs;
    state.counters["engine_ms"] = measured().baselineMs;
    state.counters["ratio"] = measured().median;
}

BENCHMARK(clientAgainstEngineStart)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--engine-first-frame") == 0) {
        return engineFirstFrame();
    }
    self() = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    vesk::bench::printRatio("clientStart", "engineStart", measured(), 1.2);
    return 0;
}
