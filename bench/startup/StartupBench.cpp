// From a fresh process's start to the first frame of the caution picture, with the sample packs
// already unpacked: the client wired as the executable wires it, against the devserver in this
// process. The time splits into waiting on the devserver (the configuration step), the renderer
// (the window's GL context, the renderer's GL programs and the client's own drawing of each frame,
// to the end of its drawing) and our own code (the rest: making the client, the logo, the
// configuration's use, the assets and projects). The baseline
// reads the same files with the bare readers in one loop: LZ4 for the "z" containers, pugixml for their XML,
// the RQZ layout through LZ4, libjpeg and libpng for the pictures, plain reads for the sounds. Prints the
// ratio of our own code to the baseline (target at most 1.5). The client sends its analytics under a
// bench tracking id, and the timing hits it sends on the way are reported beside the split.

#include "RatioReporter.hpp"

#include "e2e/PackContent.hpp"
#include "e2e/road/HeadlessClient.hpp"

#include "content/build/ContentBuilder.hpp"
#include "devserver/DevServer.hpp"

#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <lz4.h>
#include <png.h>
#include <pugixml.hpp>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using State = vesk::boot::BootScreen::State;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files opened below some directories while it watches.
class OpenedFiles {
public:
    explicit OpenedFiles(const std::vector<fs::path>& roots) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const auto& root : roots) {
            watch(root);
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (entry.is_directory()) {
                    watch(entry.path());
                }
            }
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    ~OpenedFiles() { ::close(fd_); }

    [[nodiscard]] std::set<fs::path> collect()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const auto length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0) {
                    files_.insert(dirs_[event->wd] / event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return files_;
    }

private:
    void watch(const fs::path& dir) { dirs_[inotify_add_watch(fd_, dir.c_str(), IN_OPEN)] = dir; }

    int fd_;
    std::map<int, fs::path> dirs_;
    std::set<fs::path> files_;
};

// The sample content and its packs, the devserver, and a client run that unpacked the packs.
class Installed {
public:
    Installed()
    {
        vesk::content::ContentBuilder().write(fs::path(VESK_SOURCE_DIR) / "content", dir_ / "app");
        vesk::e2e::packContent(dir_ / "respack", dir_ / "app/res");
        vesk::devserver::DevServerOptions options;
        options.dbPath = (dir_ / "devserver.db").string();
        options.gameDataJson = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
        options.configXml = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/client-config.xml");
        options.respackDir = (dir_ / "respack").string();
        server_ = std::make_unique<vesk::devserver::DevServer>(std::move(options));
        server_->start();
        std::ofstream(dir_ / "app/pkg/ConfigUrl")
            << "http://127.0.0.1:" << server_->port() << "/config/client-{0}-{1}.cfg\n";

        vesk::e2e::HeadlessClient client(dir_ / "app", dir_ / "data");
        const bool unpacked = client.waitUntil([&] {
            auto& alerts = client.alerts().alerts;
            if (!alerts.empty() && alerts.back().open) {
                client.alerts().press(alerts.back().labels().front());
            }
            return client.bootState() == State::Caution;
        });
        if (!unpacked) {
            throw std::runtime_error("the first start did not reach the caution picture");
        }
        resourceDirectory_ = client.resourceDirectory();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    ~Installed()
    {
        server_.reset();
        fs::remove_all(dir_);
    }

    [[nodiscard]] fs::path app() const { return dir_ / "app"; }
    [[nodiscard]] fs::path data() const { return dir_ / "data"; }
    [[nodiscard]] const fs::path& resourceDirectory() const { return resourceDirectory_; }
    // The files a start opens before its first caution frame.
    [[nodiscard]] const std::vector<fs::path>& startFiles()
    {
        if (startFiles_.empty()) {
            OpenedFiles opened({app() / "pkg", resourceDirectory_});
            vesk::e2e::HeadlessClient client(app(), data());
            (void)client.waitUntil(
                [&] { return client.bootState() == State::Caution && client.boot()->image(); });
            const auto files = opened.collect();
            startFiles_.assign(files.begin(), files.end());
        }
        return startFiles_;
    }

private:
    fs::path dir_ = fs::temp_directory_path() / ("vesk-startup-bench-" + std::to_string(::getpid()));
    std::unique_ptr<vesk::devserver::DevServer> server_;
    fs::path resourceDirectory_;
    std::vector<fs::path> startFiles_;
};

Installed& installed()
{
    static Installed instance;
    return instance;
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Manual time: our own code's share of one start.
void startToCaution(benchmark::State& state)
{
    auto& install = installed();
    double devserver = 0;
    double renderer = 0;
    double total = 0;
    // Our own code's time by step: making the client, the logo until the boot screen, the assets.
    double making = 0;
    double logo = 0;
    double assets = 0;
    // The client's own timing hits, milliseconds by variable.
    std::map<std::string, double> timingHits;
    for (auto _ : state) {
        const auto start = Clock::now();
        double waiting = 0;
        vesk::e2e::HeadlessClient client(install.app(), install.data(), "UA-0000000-1");
        // The window's GL context and the renderer's GL programs are the renderer's share of it.
        double drawing = seconds(client.rendererTime());
        making += seconds(Clock::now() - start) - drawing;
        for (;;) {
            const auto before = Clock::now();
            const auto drawnBefore = client.rendererTime();
            const auto was = client.bootState();
            client.step();
            const auto stepped = Clock::now();
            // The frame's drawing ends here, not in the next step's first GL call.
            glFinish();
            const auto drawn = Clock::now();
            const double frameDrawing = seconds(client.rendererTime() - drawnBefore);
            drawing += frameDrawing + seconds(drawn - stepped);
            const double own = seconds(stepped - before) - frameDrawing;
            const auto now = client.bootState();
            if (now == State::Configuration && was == State::Configuration) {
                waiting += own;
            } else if (!was) {
                logo += own;
            } else if (was == State::LoadingAssets) {
                assets += own;
            }
            if (client.bootState() == State::Caution && client.boot()->image()) {
                break;
            }
            if (drawn - start > std::chrono::seconds(60)) {
                state.SkipWithError("no caution picture within a minute");
                return;
            }
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed - waiting - drawing);
        for (const auto& hit : client.analyticsHits()) {
            if (hit.get("t") == "timing") {
                timingHits[hit.get("utv").value_or("")] += std::stod(hit.get("utt").value_or("0"));
            }
        }
        devserver += waiting;
        renderer += drawing;
        total += elapsed;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["devserver_ms"] = 1000 * devserver / n;
    state.counters["renderer_ms"] = 1000 * renderer / n;
    state.counters["total_ms"] = 1000 * total / n;
    state.counters["make_ms"] = 1000 * making / n;
    state.counters["logo_ms"] = 1000 * logo / n;
    state.counters["assets_ms"] = 1000 * assets / n;
    for (const auto& [variable, milliseconds] : timingHits) {
        state.counters["hit_" + variable + "_ms"] = milliseconds / n;
    }
}

bool endsWith(const fs::path& file, const char* suffix)
{
    return file.extension() == suffix;
}

std::vector<char> lz4Block(const std::string& bytes, std::size_t headerSize, std::size_t plainSize)
{
    std::vector<char> plain(plainSize);
    const int written =
        LZ4_decompress_safe(bytes.data() + headerSize, plain.data(),
                            static_cast<int>(bytes.size() - headerSize), static_cast<int>(plainSize));
    plain.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
    return plain;
}

std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::size_t decodeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        unsigned char* row =
            pixels.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels.size();
}

std::size_t decodePng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return 0;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return pixels.size();
}

std::size_t readBare(const fs::path& file)
{
    const std::string bytes = readFile(file);
    if (endsWith(file, ".rqz") && bytes.size() > 12) {
        const std::size_t width = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9])
                                                                             << 8;
        const std::size_t height =
            static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        return lz4Block(bytes, 12, width * height * 4).size();
    }
    if (endsWith(file, ".jpg")) {
        return decodeJpeg(bytes);
    }
    if (endsWith(file, ".png")) {
        return decodePng(bytes);
    }
    const auto extension = file.extension().string();
    if (extension.size() > 2 && extension.back() == 'z' && bytes.size() > 4) {
        const auto plain = lz4Block(bytes, 4, le32(bytes, 0) & 0x3FFFFFFFU);
        if (extension != ".txtz") {
            pugi::xml_document doc;
            doc.load_buffer(plain.data(), plain.size(), pugi::parse_default | pugi::parse_trim_pcdata);
        }
        return plain.size();
    }
    return bytes.size();
}

void bareReaders(benchmark::State& state)
{
    const auto& files = installed().startFiles();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& file : files) {
            bytes += readBare(file);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = static_cast<double>(files.size());
}

BENCHMARK(startToCaution)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(bareReaders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "startToCaution/iterations:5/manual_time", "bareReaders",
                                     1.5);
}
