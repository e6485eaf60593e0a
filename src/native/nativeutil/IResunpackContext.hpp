#pragma once
// The extension's resource pack unpacker ("resunpack"): downloads a pack and unpacks it into the
// resource directory on a thread of its own, one job at a time, and removes directory trees.
// A job is known by its handle, an empty byte buffer that start fills with the job's number.
// Reports of a job come under jobContextName(job); "RMDIRS_FINISHED" under kContextName. Each
// start ends in exactly one terminal report (codes in resunpack/ResunpackCodes.hpp) unless the
// job is ended first; after end nothing more of that job is sent. Tests implement this with fakes.

#include "native/common/Bytes.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vesk::native {

class IResunpackContext {
public:
    static constexpr const char* kContextName = "resunpack";
    static constexpr std::size_t kHandleSize = 8;

    virtual ~IResunpackContext() = default;

    // Starts downloading the pack at url (http or https) and unpacking it into baseDir, which
    // the job makes when missing. 0 when the job was taken; otherwise its INIT_ERROR level, which
    // is reported as well.
    virtual int resunpackStart(Bytes& handle, const std::string& url, const std::string& baseDir) = 0;
    // Releases the job: a running one stops and leaves the old tree. 0, or 1 for an unknown handle.
    virtual int resunpackEnd(const Bytes& handle) = 0;
    // Removes the tree at path (absolute) without following links; reports "RMDIRS_FINISHED"
    // with "0" (removed, or missing) or the errno. 0 when queued.
    virtual int resunpackRmdirs(const std::string& path) = 0;

    [[nodiscard]] static std::string jobContextName(std::uint64_t job)
    {
        return std::string(kContextName) + "/" + std::to_string(job);
    }
    // The job number that start wrote into a handle.
    [[nodiscard]] static std::optional<std::uint64_t> jobOf(const Bytes& handle)
    {
        if (handle.size() != kHandleSize) {
            return std::nullopt;
        }
        std::uint64_t job = 0;
        for (std::size_t i = 0; i < kHandleSize; ++i) {
            job |= static_cast<std::uint64_t>(handle[i]) << (8U * i);
        }
        return job;
    }
    static void writeHandle(Bytes& handle, std::uint64_t job)
    {
        handle.resize(kHandleSize);
        for (std::size_t i = 0; i < kHandleSize; ++i) {
            handle[i] = static_cast<std::uint8_t>(job >> (8U * i));
        }
    }
};

} // namespace vesk::native
