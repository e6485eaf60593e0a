#pragma once
// The three Android system build properties that the analytics user agent needs, read from the
// system's build property file when made.

#include "vesk/external/LogSink.hpp"

#include <filesystem>
#include <string>

namespace vesk::utils {

class AndroidBuildProp {
public:
    static constexpr const char* kDefaultFile = "/system/build.prop";

    explicit AndroidBuildProp(const std::filesystem::path& file = kDefaultFile,
                              const external::LogSink& log = external::stderrLogSink());

    std::string osReleaseVersion;
    std::string productModel;
    std::string buildId;

    // True unless all three properties were found.
    [[nodiscard]] bool hasError() const;

private:
    void parse(const std::string& text);
};

} // namespace vesk::utils
