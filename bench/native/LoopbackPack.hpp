#pragma once
// A full pack of files of random bytes (as compressed pictures and sounds are) written into a
// temporary directory and served by an in-process devserver over loopback.

#include "devserver/DevServer.hpp"
#include "native/nativeutil/resunpack/PackWriter.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace vesk::bench {

// The pack size in bytes: VESK_BENCH_PACK_MB megabytes, else the default.
inline std::uint64_t packBytes(std::uint64_t defaultMegabytes)
{
    const char* megabytes = std::getenv("VESK_BENCH_PACK_MB");
    return (megabytes ? std::stoull(megabytes) : defaultMegabytes) << 20U;
}

class LoopbackPack {
public:
    // Called with each file's name and bytes as it goes into the pack.
    using FileSink = std::function<void(const std::string& name, std::span<const std::uint8_t> bytes)>;

    LoopbackPack(const std::string& prefix, std::uint64_t totalBytes, int files, const FileSink& sink = {})
        : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir / "packs");
        std::mt19937_64 random(17);
        std::vector<std::uint8_t> file(totalBytes / static_cast<std::uint64_t>(files));
        {
            std::ofstream out(dir / "packs/000001.pack", std::ios::binary);
            native::resunpack::PackWriter writer(out, native::resunpack::PackKind::Full, 1);
            for (int i = 0; i < files; ++i) {
                // Random bytes with a short repeating tail.
                for (std::size_t b = 0; b < file.size(); ++b) {
                    file[b] = b < file.size() * 7 / 8 ? static_cast<std::uint8_t>(random()) : 'r';
                }
                const auto name = "f" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".rqz";
                writer.put(name, file);
                if (sink) {
                    sink(name, file);
                }
            }
            packSize = writer.finish();
        }
        devserver::DevServerOptions options;
        options.respackDir = (dir / "packs").string();
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        url = "http://127.0.0.1:" + std::to_string(server->port()) + "/respack/000001.pack";
    }
    LoopbackPack(const LoopbackPack&) = delete;
    LoopbackPack& operator=(const LoopbackPack&) = delete;
    ~LoopbackPack()
    {
        server.reset();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::uint64_t packSize = 0;
    std::unique_ptr<devserver::DevServer> server;
    std::string url;
};

} // namespace vesk::bench
