#pragma once
// Small helpers for the animation model tests: XML from text or from a fixture file.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace vesk::sspjplayer::test {

inline std::string fixturePath(const std::string& relative)
{
    return std::string(VESK_FIXTURES) + "/sspj/" + relative;
}

inline std::string readFixture(const std::string& relative)
{
    std::ifstream in(fixturePath(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A parsed document; the root element is `doc.document_element()`.
inline pugi::xml_document parseXml(const std::string& text)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_trim_pcdata);
    EXPECT_TRUE(result) << result.description();
    return doc;
}

// Runs `f` and gives the message it throws as T, or "(no error)".
template <typename T, typename F>
std::string messageOf(F&& f)
{
    try {
        f();
    } catch (const T& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace vesk::sspjplayer::test
