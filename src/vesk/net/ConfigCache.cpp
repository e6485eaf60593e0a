/*
 * Converts the cached configuration between its JSON text and a parsed XML document. Unusable text
 * becomes an empty cache instead of an exception, so the caller needs no error path.
 */
#include "vesk/net/ConfigCache.hpp"

#include <nlohmann/json.hpp>

#include <sstream>

namespace vesk::net {

ConfigCache ConfigCache::parseFromJSON(const std::string& text)
{
    ConfigCache cache = empty();
    if (text.empty()) {
        return cache;
    }
    // The last argument turns parse exceptions off; broken text yields a discarded value, tested
    // next.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return empty();
    }
    if (const auto xml = json.find("xml"); xml != json.end() && xml->is_string()) {
        auto document = std::make_shared<pugi::xml_document>();
        // Broken XML discards the entity tag as well, so no tag remains for a document that could
        // not be restored.
        if (!document->load_string(xml->get_ref<const std::string&>().c_str())) {
            return empty();
        }
        cache.xml = std::move(document);
    }
    if (const auto etag = json.find("etag"); etag != json.end() && etag->is_string()) {
        cache.etag = etag->get<std::string>();
    }
    return cache;
}

std::string ConfigCache::stringify() const
{
    std::ostringstream xmlText;
    // Raw format adds no indentation or line breaks to the stored text.
    xml->save(xmlText, "", pugi::format_raw | pugi::format_no_declaration);
    nlohmann::json json;
    json["xml"] = xmlText.str();
    json["etag"] = etag ? nlohmann::json(*etag) : nlohmann::json(nullptr);
    return json.dump();
}

} // namespace vesk::net
