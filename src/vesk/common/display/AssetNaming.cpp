#include "vesk/common/display/CustomAssetManager.hpp"

#include "engine/app/ArgumentError.hpp"

#include <vector>

namespace vesk::common {
namespace {

bool isSeparator(char c)
{
    return c == '?' || c == '/' || c == '\\';
}

bool isWordChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || c == '-';
}

// Where the extension group ends when the tail from `from` is an extension followed by the end or
// a query; npos when there is no such extension.
std::size_t extensionEnd(const std::string& text, std::size_t from)
{
    if (from >= text.size() || text[from] != '.') {
        return std::string::npos;
    }
    std::size_t end = from + 1;
    while (end < text.size() && isWordChar(text[end])) {
        ++end;
    }
    if (end == from + 1 || (end < text.size() && text[end] != '?')) {
        return std::string::npos;
    }
    return end;
}

// True when the tail from `from` is an optional extension and an optional query up to the end.
bool tailMatches(const std::string& text, std::size_t from)
{
    return from == text.size() || text[from] == '?' || extensionEnd(text, from) != std::string::npos;
}

struct NameMatch {
    std::string name;
    std::string extension;
};

// The leftmost, shortest run of non-separators that the tail rule lets reach the end.
std::optional<NameMatch> matchName(const std::string& text)
{
    std::vector<bool> tailOk(text.size() + 1);
    for (std::size_t e = 0; e <= text.size(); ++e) {
        tailOk[e] = tailMatches(text, e);
    }
    for (std::size_t start = 0; start < text.size(); ++start) {
        for (std::size_t end = start + 1; end <= text.size() && !isSeparator(text[end - 1]); ++end) {
            if (!tailOk[end]) {
                continue;
            }
            NameMatch match{text.substr(start, end - start), {}};
            if (const auto extEnd = extensionEnd(text, end); extEnd != std::string::npos) {
                match.extension = text.substr(end + 1, extEnd - end - 1);
            }
            return match;
        }
    }
    return std::nullopt;
}

std::string unescapeBlanks(std::string text)
{
    for (std::size_t at = text.find("%20"); at != std::string::npos; at = text.find("%20", at + 1)) {
        text.replace(at, 3, " ");
    }
    return text;
}

} // namespace

std::string CustomAssetManager::getName(const Asset& asset)
{
    std::string text;
    if (const auto* path = std::get_if<std::filesystem::path>(&asset)) {
        text = path->filename().string();
    } else if (const auto* str = std::get_if<std::string>(&asset)) {
        text = *str;
    }
    if (text.empty()) {
        const std::string type = std::holds_alternative<Object>(asset) ? "Object" : "String";
        throw engine::ArgumentError("Cannot extract names for objects of type '" + type + "'");
    }
    const std::string source = unescapeBlanks(text);
    const auto match = matchName(source);
    if (!match) {
        throw engine::ArgumentError("Could not extract name from String '" + text + "'");
    }
    return match->name;
}

std::string CustomAssetManager::getExtension(const std::string& text)
{
    const auto match = matchName(text);
    return match ? match->extension : std::string{};
}

} // namespace vesk::common
