#pragma once
// The story HUD's typewriter: it writes a text into a text box one UTF-16 code unit a tick, every
// 0.07 s, and reports "change" when typing starts and "complete" when the whole text shows. A
// reveal that would split a surrogate pair shows the whole characters before it only. The box lays
// the whole text out at the first tick and then reveals its glyphs, one per character that is not
// a line break. Its ticks belong to its own group: nothing runs once it is disposed.

#include "engine/display/EventDispatcher.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine {
class DelayedCall;
class ScrollText;
} // namespace vesk::engine

namespace vesk::adventure::display {

class ProgressiveText : public engine::EventDispatcher {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr const char* COMPLETE = "complete";
    static constexpr double DELAY_PER_CHAR = 0.07;

    // The text box and the juggler must outlive the typewriter.
    ProgressiveText(engine::ScrollText& textBox, engine::Juggler& juggler);

    // The text's length in UTF-16 code units (a four-byte UTF-8 sequence counts two).
    [[nodiscard]] static std::size_t lengthOf(std::string_view text);

    // Cancels a running typing; a non-empty text starts typing and reports "change" (the box keeps
    // its content until the first tick), an empty one empties the box and reports "complete".
    void restart(std::string newText);
    // Shows the whole text at once and reports "complete".
    void flush();
    // Stops the ticks where they are; nothing when idle.
    void pause();
    // Goes on from where pause left; nothing when idle.
    void resume();
    // Stops typing without an event; the box keeps what it shows.
    void cancel();
    // Stops typing without an event and puts the text in the box whole.
    void showWhole(const std::string& text);
    [[nodiscard]] bool isCompleted() const { return !call_; }

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] std::size_t currentIdx() const { return currentIdx_; }
    // What the box shows of the text now.
    [[nodiscard]] std::string_view shownText() const;

private:
    void nextChar();

    engine::ScrollText& textBox_;
    engine::ScheduleGroup schedule_;
    std::string text_;
    // Per count of code units shown, the bytes and the glyphs of the whole characters they cover.
    std::vector<std::size_t> byteEnds_;
    std::vector<std::size_t> glyphEnds_;
    std::size_t currentIdx_ = 0;
    std::shared_ptr<engine::DelayedCall> call_;
    bool paused_ = false;
};

} // namespace vesk::adventure::display
