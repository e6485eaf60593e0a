/*
 * Picks a path in the system's temporary folder from the prefix, process id and running test, and
 * clears it at both ends of the object's life. The constructor does not create the directory, so
 * whoever writes there must. Two objects with the same prefix in one test share a path, and the
 * second wipes the first.
 */
#pragma once
// A fresh directory for one test, named after it and removed when the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace vesk::testing {

class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix = "vesk")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix + "-" + std::to_string(::getpid());
        if (info) {
            name += std::string("-") + info->test_suite_name() + "-" + info->name();
        }
        // Parameterised test names contain '/', which would otherwise nest directories.
        for (auto& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace vesk::testing
