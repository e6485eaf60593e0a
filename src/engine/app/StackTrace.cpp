/*
 * Records a call stack cheaply and names its functions only when asked. capture() stores bare
 * return addresses; the first frames() call finds the module of each, runs addr2line once per
 * module, parses its output and drops the leading error constructors. The result is kept in the
 * Source, so later calls and toString() reuse it. Traces can also be built from ready frames or
 * from a resolver, which skip those steps.
 */
#include "engine/app/StackTrace.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

extern char** environ;

namespace vesk::engine {

// Each factory fills one of these: capture() the addresses, fromFrames() the frames,
// fromResolver() the resolver. Once frames has a value, the other two are no longer consulted.
struct StackTrace::Source {
    std::vector<void*> addresses;
    std::optional<std::vector<StackFrame>> frames;
    Resolver resolver;
};

namespace {

// Counts the skipped frames too: a full buffer with skip 1 leaves 62.
constexpr int kMaxFrames = 64;

struct ModuleAddress {
    std::string module;
    std::uintptr_t offset = 0;
};

// The running program's own file; "/proc/self/exe" would name addr2line once it runs.
std::string executablePath()
{
    std::array<char, 4096> path{};
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // readlink adds no terminator, so the length comes from its result.
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

struct FindModule {
    std::uintptr_t address;
    std::optional<ModuleAddress> found;
};

// Called by dl_iterate_phdr for each loaded module until it returns nonzero. With a load base of
// 0x7f0000000000 and a segment at 0x1000 of size 0x2000, the address 0x7f0000001234 lies inside
// and gives offset 0x1234. The offset counts from the base, not from the segment, because
// addr2line expects addresses as the file numbers them.
int findModuleCallback(dl_phdr_info* info, size_t /*size*/, void* data)
{
    auto* find = static_cast<FindModule*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) {
            continue;
        }
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (find->address >= start && find->address < start + ph.p_memsz) {
            // The loader reports the main program with an empty name, so its path is looked up
            // instead.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            find->found =
                ModuleAddress{name.empty() ? executablePath() : name, find->address - info->dlpi_addr};
            return 1;
        }
    }
    return 0;
}

std::optional<ModuleAddress> moduleOf(void* address)
{
    // A return address points behind its call; step back into the call for the right line.
    FindModule find{reinterpret_cast<std::uintptr_t>(address) - 1, std::nullopt};
    dl_iterate_phdr(findModuleCallback, &find);
    return find.found;
}

// Runs addr2line over one module; gives its output, or nothing when it cannot run. Each address
// comes as its own line ("0x..."), then a function and a location line for each frame there:
// the inlined ones innermost first, then the function that they were inlined into.
std::optional<std::string> runAddr2line(const std::string& module, const std::vector<std::uintptr_t>& offsets)
{
    // parseAddr2line relies on these flags: -a prints the address line that opens each group, -f
    // the function lines, -i the inlined frames; -C demangles the names that isErrorConstructor
    // later examines.
    std::vector<std::string> args{"addr2line", "-C", "-f", "-i", "-a", "-e", module};
    for (const auto offset : offsets) {
        std::array<char, 32> hex{};
        std::snprintf(hex.data(), hex.size(), "0x%llx", static_cast<unsigned long long>(offset));
        args.emplace_back(hex.data());
    }
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as its
    // standard output does not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks addr2line up in PATH and passes the arguments without a shell, so a module path with
    // spaces needs no quoting.
    const int rc = posix_spawnp(&pid, "addr2line", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the read loop below would never see the end of the
    // output.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    // Drained before waiting for the child, which could otherwise block on a full pipe while
    // waitpid blocks on it. An interrupted read is retried.
    for (;;) {
        const ssize_t n = read(out[0], buffer.data(), buffer.size());
        if (n > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    // Reaps the child, so it does not stay behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// "file:line" or "file:line (discriminator n)"; "??" and line 0 mean unknown.
void parseLocation(const std::string& text, StackFrame& frame)
{
    std::string location = text.substr(0, text.find(" ("));
    const auto colon = location.rfind(':');
    if (colon == std::string::npos) {
        return;
    }
    const std::string file = location.substr(0, colon);
    unsigned line = 0;
    for (std::size_t i = colon + 1; i < location.size(); ++i) {
        if (location[i] < '0' || location[i] > '9') {
            return;
        }
        line = line * 10 + static_cast<unsigned>(location[i] - '0');
    }
    if (file != "??" && line > 0) {
        frame.file = file;
        frame.line = line;
    }
}

// The frames at each address of addr2line's output, in the order of the addresses.
std::vector<std::vector<StackFrame>> parseAddr2line(const std::string& output)
{
    std::vector<std::vector<StackFrame>> addresses;
    std::istringstream lines(output);
    std::string function;
    while (std::getline(lines, function)) {
        // An address line opens a new group, and the function and location pairs after it belong
        // to that group. "0x1234", "f()", "a.cpp:10", "g()", "b.cpp:20" gives one group of two
        // frames, f() inlined into g().
        if (function.starts_with("0x")) {
            addresses.emplace_back();
            continue;
        }
        std::string location;
        // Stops at output that does not fit the pattern, keeping the frames read so far.
        if (addresses.empty() || !std::getline(lines, location)) {
            break;
        }
        StackFrame frame;
        if (function != "??") {
            frame.function = function;
        }
        parseLocation(location, frame);
        addresses.back().push_back(std::move(frame));
    }
    return addresses;
}

std::vector<StackFrame> resolveAddresses(const std::vector<void*>& addresses)
{
    // Each address's frames, innermost first; one unknown frame where nothing is known.
    std::vector<std::vector<StackFrame>> found(addresses.size(), std::vector<StackFrame>(1));
    // Indices are grouped by module so that addr2line starts once for each, and they lead every
    // result back to its place. If addresses 0 and 2 are in the program and 1 in a library, two
    // runs fill slots 0, 2 and 1.
    std::map<std::string, std::vector<std::size_t>> byModule;
    std::vector<std::uintptr_t> offsets(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (const auto module = moduleOf(addresses[i])) {
            byModule[module->module].push_back(i);
            offsets[i] = module->offset;
        }
    }
    for (const auto& [module, indices] : byModule) {
        std::vector<std::uintptr_t> moduleOffsets;
        for (const auto i : indices) {
            moduleOffsets.push_back(offsets[i]);
        }
        const auto output = runAddr2line(module, moduleOffsets);
        // Without output, for example where addr2line is not installed, the module's addresses
        // keep their unknown frame.
        if (!output) {
            continue;
        }
        auto resolved = parseAddr2line(*output);
        for (std::size_t k = 0; k < indices.size() && k < resolved.size(); ++k) {
            if (!resolved[k].empty()) {
                found[indices[k]] = std::move(resolved[k]);
            }
        }
    }
    std::vector<StackFrame> frames;
    for (auto& address : found) {
        // Inlined calls can make this list longer than the list of addresses.
        frames.insert(frames.end(), std::make_move_iterator(address.begin()),
                      std::make_move_iterator(address.end()));
    }
    return frames;
}

// "ns::FooError::FooError(...)": a constructor of an error class.
bool isErrorConstructor(const std::string& function)
{
    // Cutting at the parenthesis keeps a "::" in the parameter types from being taken for the last
    // one. "ns::FooError::FooError(int)" splits into scope "ns::FooError" and method "FooError",
    // which match; "ns::makeError(int)" has scope "ns" and does not.
    const auto paren = function.find('(');
    const std::string name = function.substr(0, paren);
    const auto last = name.rfind("::");
    if (last == std::string::npos || !name.ends_with("Error")) {
        return false;
    }
    const std::string method = name.substr(last + 2);
    const std::string scope = name.substr(0, last);
    return scope == method || scope.ends_with("::" + method);
}

// The innermost frames are the constructors of the error being made; the trace starts at its maker.
std::vector<StackFrame> withoutErrorConstructors(std::vector<StackFrame> frames)
{
    std::size_t first = 0;
    // Only the leading run is dropped. An unresolved frame has an empty name, which is no
    // constructor, so it ends the run.
    while (first < frames.size() && isErrorConstructor(frames[first].function)) {
        ++first;
    }
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(first));
    return frames;
}

} // namespace

StackTrace StackTrace::capture(unsigned skip)
{
    std::array<void*, kMaxFrames> buffer{};
    const int count = backtrace(buffer.data(), kMaxFrames);
    auto source = std::make_shared<Source>();
    // Leave out this function itself as well as the frames the caller asked to skip.
    for (int i = static_cast<int>(skip) + 1; i < count; ++i) {
        source->addresses.push_back(buffer[static_cast<std::size_t>(i)]);
    }
    return StackTrace(std::move(source));
}

StackTrace StackTrace::fromFrames(std::vector<StackFrame> frames)
{
    auto source = std::make_shared<Source>();
    source->frames = std::move(frames);
    return StackTrace(std::move(source));
}

StackTrace StackTrace::fromResolver(Resolver resolver)
{
    auto source = std::make_shared<Source>();
    // The resolver runs at the first frames() call, and its frames are used as they are, error
    // constructors included.
    source->resolver = std::move(resolver);
    return StackTrace(std::move(source));
}

std::vector<StackFrame> StackTrace::frames() const
{
    if (!source_) {
        return {};
    }
    // An empty result counts as resolved too, since the optional then holds a value, so the costly
    // lookup is not repeated.
    if (!source_->frames) {
        source_->frames = source_->resolver ? source_->resolver()
                                            : withoutErrorConstructors(resolveAddresses(source_->addresses));
    }
    return *source_->frames;
}

std::string StackTrace::toString() const
{
    std::string text;
    for (const auto& frame : frames()) {
        std::string line = frame.function.empty() ? "??" : frame.function;
        if (!frame.file.empty()) {
            line += " at " + frame.file + ":" + std::to_string(frame.line);
        }
        text += line + "\n";
    }
    return text;
}

} // namespace vesk::engine
