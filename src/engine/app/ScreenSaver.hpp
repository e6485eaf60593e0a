#pragma once
// Whether the system may dim the screen and sleep. RecordingScreenSaver keeps only the flag, for
// headless runs and tests.

namespace vesk::engine {

class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    virtual void setEnabled(bool enabled) = 0;
};

class RecordingScreenSaver final : public ScreenSaver {
public:
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    [[nodiscard]] bool enabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

} // namespace vesk::engine
