#pragma once
// Loads one scenario file through the native loader for the story player's loading dialog: its
// ".xmlz" form when present (delivered plain), else its ".xml" form. Progress goes 0.01 when the
// read starts, 0.5 when the bytes are in, and 1 when the model is built. The parse waits for the
// frame after the bytes arrived, so that the dialog draws 50 % before the blocking parse.
//
// A failed read reaches errorHandler once and gives no result. An error of the parse is thrown
// from the scheduled call, so the frame loop hands it to the uncaught-error handler; the progress
// stays at 0.5. A loader destroyed before it finished calls nothing afterwards.

#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/boot/LifeGuard.hpp"
#include "vesk/common/display/IRawFileLoader.hpp"

#include "engine/display/ScheduleGroup.hpp"

#include <functional>
#include <string>

namespace vesk::adventure::scenario {

class ScenarioUrlLoader {
public:
    // The share of the progress that reading the bytes takes.
    static constexpr double READ_RATIO = 0.5;
    static constexpr double START_RATIO = 0.01;

    using ProgressHandler = std::function<void(double ratio)>;
    using ErrorHandler = std::function<void(const std::string& message)>;

    // A final ".xmlz" of url, in any letter case, becomes ".xml". The loader and the juggler must
    // outlive this loader.
    ScenarioUrlLoader(std::string url, common::IRawFileLoader& rawLoader, engine::Juggler& juggler);
    ScenarioUrlLoader(const ScenarioUrlLoader&) = delete;
    ScenarioUrlLoader& operator=(const ScenarioUrlLoader&) = delete;

    // Starts the one load of this loader.
    void load(ProgressHandler progressHandler);

    // Set before load.
    ErrorHandler errorHandler;

    // The ".xml" form of the URL.
    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] double ratio() const { return ratio_; }
    // Set once the progress reached 1.
    [[nodiscard]] const Scenario::Ptr& result() const { return result_; }

private:
    void report(double ratio);
    void onRead(common::RawLoadResult&& loaded, const std::string& path);
    void parse();

    std::string url_;
    common::IRawFileLoader& rawLoader_;
    engine::ScheduleGroup schedule_;
    ProgressHandler progressHandler_;
    native::Bytes bytes_;
    double ratio_ = 0;
    Scenario::Ptr result_;
    boot::LifeGuard guard_;
};

} // namespace vesk::adventure::scenario
