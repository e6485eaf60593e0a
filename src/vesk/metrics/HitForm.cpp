/*
 * Writes the parameters in the order they were added, encoding keys and values byte by byte. The
 * prefix is copied unchanged, as encoding it again would turn its % signs into %25.
 */
#include "vesk/metrics/HitForm.hpp"

namespace vesk::metrics {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

void appendEncoded(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // A plain char above 0x7F can be negative, which would give an index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: a space, 0x20,
            // becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

} // namespace

std::string HitForm::percentEncode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    appendEncoded(out, text);
    return out;
}

std::string HitForm::encode() const
{
    std::string body;
    std::size_t size = prefix_.size() + 1;
    for (const auto& [key, value] : params_) {
        // Allows for values that triple in size, plus "=" and "&". Keys are counted unescaped; one
        // that needs escapes may only cost a reallocation.
        size += key.size() + value.size() * 3 + 2;
    }
    body.reserve(size);
    body += prefix_;
    for (const auto& [key, value] : params_) {
        if (!body.empty()) {
            body += '&';
        }
        appendEncoded(body, key);
        body += '=';
        appendEncoded(body, value);
    }
    return body;
}

} // namespace vesk::metrics
