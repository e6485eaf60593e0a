#include "vesk/adventure/scenario/ScenarioText.hpp"

#include <array>
#include <cstring>

namespace vesk::adventure::scenario {
namespace {

constexpr std::array<bool, 256> kWhiteSpace = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\r', '\n', '\f'}) {
        table[c] = true;
    }
    return table;
}();

bool white(char c)
{
    return kWhiteSpace[static_cast<unsigned char>(c)];
}

} // namespace

std::string ScenarioText::clean(std::string_view text)
{
    const std::size_t size = text.size();
    std::string out(size, '\0');
    char* write = out.data();
    const auto copy = [&write, &text](std::size_t from, std::size_t to) {
        std::memcpy(write, text.data() + from, to - from);
        write += to - from;
    };
    std::size_t i = 0;
    while (i < size) {
        std::size_t end = i;
        while (end < size && !white(text[end])) {
            ++end;
        }
        copy(i, end);
        i = end;
        if (i == size) {
            break;
        }
        // The white-space run [i, runEnd) and its last line break.
        std::size_t runEnd = i;
        std::size_t lastBreak = std::string_view::npos;
        while (runEnd < size && white(text[runEnd])) {
            lastBreak = text[runEnd] == '\n' ? runEnd : lastBreak;
            ++runEnd;
        }
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        if (lineStart || runEnd == size) {
            // The whole run; at the text's end it also reaches a line end.
            i = runEnd;
            continue;
        }
        if (lastBreak == std::string_view::npos) {
            // White space inside a line stays.
            copy(i, runEnd);
            i = runEnd;
            continue;
        }
        // The run up to its last line break goes, as the longest run that ends at a line end. The
        // break stays unless a line starts there too; the rest of the run starts a line and goes.
        if (text[lastBreak - 1] != '\n') {
            copy(lastBreak, lastBreak + 1);
        }
        i = runEnd;
    }
    out.resize(static_cast<std::size_t>(write - out.data()));
    return out;
}

} // namespace vesk::adventure::scenario
