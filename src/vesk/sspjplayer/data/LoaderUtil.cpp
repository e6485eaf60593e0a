/*
 * Turns the text of animation files into numbers, fields, points and colours without throwing on
 * malformed input. The number readers skip leading white space, take the longest valid prefix and
 * ignore what follows, so "12px" reads as 12. Text without digits becomes NaN in the
 * floating-point readers and 0 in the integer and colour readers. Lists go through split and then
 * parseNumber field by field, and points are the first two numbers of such a list. The functions
 * keep no state, and returned views point into the caller's text or the XML document, which must
 * outlive them.
 */
#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace vesk::sspjplayer {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Length of the run of digits at `pos`.
std::size_t digitsAt(std::string_view text, std::size_t pos)
{
    std::size_t n = 0;
    while (pos + n < text.size() && isDigit(text[pos + n])) {
        ++n;
    }
    return n;
}

} // namespace

// Finds the end of the number by hand, then lets from_chars convert exactly that range. For
// "-1.5e3px" the sign is taken off, end moves to 3 after "1.5" and to 5 after the exponent, and
// 1500 is negated to -1500.
double LoaderUtil::parseNumber(std::string_view text)
{
    text = skipSpace(text);
    double sign = 1;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    if (text.starts_with("Infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    std::size_t end = digitsAt(text, 0);
    std::size_t mantissaDigits = end;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = digitsAt(text, end + 1);
        mantissaDigits += fraction;
        end += 1 + fraction;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "." or a lone sign
    // gives NaN.
    if (mantissaDigits == 0) {
        return NaN;
    }
    bool negativeExponent = false;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t expStart = end + 1;
        if (expStart < text.size() && (text[expStart] == '+' || text[expStart] == '-')) {
            negativeExponent = text[expStart] == '-';
            ++expStart;
        }
        const std::size_t expDigits = digitsAt(text, expStart);
        // An exponent counts only with digits after it; "2e+" leaves end before the "e" and reads
        // as 2.
        if (expDigits > 0) {
            end = expStart + expDigits;
        } else {
            negativeExponent = false;
        }
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero.
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return sign * value;
}

// Accumulates in a double, so a long run of digits loses precision or reaches infinity instead of
// overflowing an integer.
double LoaderUtil::parseIntNumber(std::string_view text)
{
    text = skipSpace(text);
    double sign = 1;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    const std::size_t n = digitsAt(text, 0);
    if (n == 0) {
        return NaN;
    }
    double value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return sign * value;
}

int LoaderUtil::parseInt(std::string_view text)
{
    const double value = parseIntNumber(text);
    if (std::isnan(value)) {
        return 0;
    }
    // Clamp before the cast, because converting a double outside the int range is undefined
    // behaviour; "3000000000" gives 2147483647.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
}

std::vector<std::string_view> LoaderUtil::split(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // field. Even an empty text therefore yields one empty field, and "1 " yields "1" and "".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSpace(text[i])) {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::vector<double> LoaderUtil::parseVector(std::string_view text)
{
    std::vector<double> numbers;
    for (const std::string_view field : split(text)) {
        numbers.push_back(parseNumber(field));
    }
    return numbers;
}

Vec2 LoaderUtil::parsePoint(std::string_view text)
{
    const std::vector<double> fields = parseVector(text);
    // Fields count by position, blanks included: "1  2" with two spaces parses to 1, NaN, 2, so
    // the point is (1, NaN).
    return {fields.empty() ? NaN : fields[0], fields.size() < 2 ? NaN : fields[1]};
}

std::uint32_t LoaderUtil::parseArgb2Color(std::string_view text)
{
    text = skipSpace(text);
    std::uint32_t value = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (isDigit(c)) {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        // Each digit shifts the earlier ones up by four bits, so only the last eight count:
        // "1FF112233" gives 0xFF112233.
        value = (value << 4) | digit;
    }
    return value;
}

std::string_view LoaderUtil::childText(const pugi::xml_node& node, const char* name)
{
    // pugixml returns an empty string, not null, for a missing child or text, so building the view
    // is valid. The view lasts as long as the document's own text.
    return node.child(name).text().get();
}

bool LoaderUtil::childBool(const pugi::xml_node& node, const char* name)
{
    return childText(node, name) == "1";
}

} // namespace vesk::sspjplayer
