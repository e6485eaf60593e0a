#pragma once
// The vesk-devserver executable started on a free loopback port, for tests and benchmarks, with
// its own database and files in a temporary directory and its log in a file there; answers its
// resident memory, and can lower its descriptor limit while it runs.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vesk::devserver::test {

class DevserverProcess {
public:
    // files: name -> text, written to the directory; args: extra arguments, where "{dir}" stands
    // for the directory.
    DevserverProcess(const std::string& binary, const std::vector<std::pair<std::string, std::string>>& files,
                     std::vector<std::string> args)
        : dir_(std::filesystem::temp_directory_path() / ("vesk-devserver-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const auto& [name, text] : files) {
            std::ofstream(dir_ / name, std::ios::binary) << text;
        }
        std::vector<std::string> argv{binary, "--port", "0", "--db", (dir_ / "devserver.db").string()};
        for (auto& arg : args) {
            if (const auto at = arg.find("{dir}"); at != std::string::npos) {
                arg.replace(at, 5, dir_.string());
            }
            argv.push_back(arg);
        }
        try {
            spawn(argv);
        } catch (...) {
            if (pid_ > 0) {
                ::kill(pid_, SIGTERM);
                ::waitpid(pid_, nullptr, 0);
            }
            if (out_ != nullptr) {
                std::fclose(out_);
            }
            std::filesystem::remove_all(dir_);
            throw;
        }
    }
    DevserverProcess(const DevserverProcess&) = delete;
    DevserverProcess& operator=(const DevserverProcess&) = delete;
    ~DevserverProcess()
    {
        if (running()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::fclose(out_);
        std::filesystem::remove_all(dir_);
    }

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // Resident and peak resident memory in KiB, from /proc.
    [[nodiscard]] long rssKb() const { return statusField("VmRSS:"); }
    [[nodiscard]] long peakRssKb() const { return statusField("VmHWM:"); }
    // Starts the peak over from the current resident memory.
    void resetPeak() const { std::ofstream(procPath("clear_refs")) << "5"; }
    // True while the process has not ended.
    [[nodiscard]] bool running()
    {
        if (exited_) {
            return false;
        }
        exited_ = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
        return !exited_;
    }
    // Lowers the process's limit of open descriptors.
    [[nodiscard]] bool limitDescriptors(rlim_t most) const
    {
        const rlimit limit{most, most};
        return ::prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr) == 0;
    }
    // What the process has logged so far.
    [[nodiscard]] std::string log() const
    {
        std::ifstream in(dir_ / "devserver.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    void spawn(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            throw std::runtime_error("no pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        const auto log = (dir_ / "devserver.log").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out_ = ::fdopen(pipeFds[0], "r");
        unsigned port = 0;
        if (failed != 0 || std::fscanf(out_, "listening on 127.0.0.1:%u", &port) != 1) {
            throw std::runtime_error("the devserver did not start: " + args[0]);
        }
        port_ = static_cast<std::uint16_t>(port);
    }

    [[nodiscard]] std::string procPath(const char* name) const
    {
        return "/proc/" + std::to_string(pid_) + "/" + name;
    }

    [[nodiscard]] long statusField(const std::string& field) const
    {
        std::ifstream in(procPath("status"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(field, 0) == 0) {
                return std::stol(line.substr(field.size()));
            }
        }
        return 0;
    }

    std::filesystem::path dir_;
    pid_t pid_ = 0;
    std::FILE* out_ = nullptr;
    std::uint16_t port_ = 0;
    bool exited_ = false;
};

} // namespace vesk::devserver::test
