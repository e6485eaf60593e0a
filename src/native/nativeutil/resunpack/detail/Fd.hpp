/*
 * Holds at most one descriptor, with -1 for none; a move hands it over and leaves -1 behind, so
 * two objects don't close the same one.
 */
#pragma once
// An owned file descriptor, closed when it goes away.

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vesk::native::resunpack::detail {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // Closes now; 0 or the errno of close.
    [[nodiscard]] int close()
    {
        // Cleared before the call, so the destructor has nothing left to close even when close
        // fails; the number may by then belong to another file.
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_ = -1;
};

} // namespace vesk::native::resunpack::detail
