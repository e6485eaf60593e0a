#pragma once
// The cached copy of the client configuration with the entity tag that came with it, kept by the
// hub in the key-value store as JSON {"xml": text, "etag": text or null}.

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>

namespace vesk::net {

struct ConfigCache {
    // Never null; an empty document when nothing is cached.
    std::shared_ptr<const pugi::xml_document> xml = std::make_shared<const pugi::xml_document>();
    std::optional<std::string> etag;

    [[nodiscard]] static ConfigCache empty() { return {}; }
    // Starts from empty() and takes "xml" and "etag" where present. A text that is not JSON, or an
    // "xml" that does not parse, gives empty().
    [[nodiscard]] static ConfigCache parseFromJSON(const std::string& text);
    [[nodiscard]] std::string stringify() const;
};

} // namespace vesk::net
