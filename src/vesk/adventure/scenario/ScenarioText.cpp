#include "vesk/adventure/scenario/ScenarioText.hpp"

namespace vesk::adventure::scenario {

std::string ScenarioText::clean(std::string_view text)
{
    const std::size_t size = text.size();
    std::string out;
    out.reserve(size);
    // The white-space run holding the scan position: [runStart, runEnd), with its last line break.
    std::size_t runEnd = 0;
    std::size_t lastBreak = std::string_view::npos;
    std::size_t i = 0;
    while (i < size) {
        if (!isWhiteSpace(text[i])) {
            out += text[i++];
            continue;
        }
        if (i >= runEnd) {
            runEnd = i;
            lastBreak = std::string_view::npos;
            while (runEnd < size && isWhiteSpace(text[runEnd])) {
                lastBreak = text[runEnd] == '\n' ? runEnd : lastBreak;
                ++runEnd;
            }
        }
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        if (lineStart || runEnd == size) {
            // The whole run; at the text's end it also reaches a line end.
            i = runEnd;
        } else if (lastBreak != std::string_view::npos && lastBreak > i) {
            // The longest run that stops just before a line break.
            i = lastBreak;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace vesk::adventure::scenario
