#pragma once
// Serves the client configuration over HTTP under its versioned and fallback names, with an
// ETag and 304 for a matching If-None-Match; admin faults change a name's answer. The respack
// element lists the packs on offer; switches change the app version, the update address and the
// versions list for tests.

#include "devserver/http/PackService.hpp"
#include "devserver/net/Server.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vesk::devserver {

struct WsEndpoint {
    std::string host;
    std::uint16_t port = 0;
    std::string path;
    std::vector<std::uint8_t> key;
};

// The configuration's pack list: the base URL and the versions, oldest first.
struct RespackListing {
    std::string base;
    std::vector<PackVersion> versions;
};

struct ConfigSwitches {
    // app@version: as in the template, another version, or no app element at all.
    enum class App { Match, Differ, Missing } app = App::Match;
    // app@href: as in the template, an https address, none, or a plain http address.
    enum class Href { Template, Https, None, Http } href = Href::Template;
    // respack/versions: every pack version, only the latest, or none.
    enum class Versions { All, One, Empty } versions = Versions::All;
};

class ConfigService {
public:
    // The URL path below which configuration files are served.
    static constexpr const char* PREFIX = "/config/";

    // xml: the configuration template; its ws element is filled from the endpoint.
    ConfigService(const std::string& xml, WsEndpoint endpoint);

    // Nothing when the request is not for a configuration file.
    [[nodiscard]] std::optional<HttpResponse> serve(const HttpRequest& request);

    // The versioned file name for an OS letter, e.g. "client-d-1_0_0.cfg"; the fallback has no version.
    [[nodiscard]] std::string fileName(char os, bool versioned) const;

    // Admin faults, per file name.
    void setStatus(const std::string& name, int status);
    void tamper(const std::string& name);
    void replaceXml(const std::string& xml);
    void setRespack(RespackListing listing);
    void setSwitches(ConfigSwitches switches);
    // Parses the admin texts "match"/"differ"/"missing", "https"/"none"/"http"/"template",
    // "all"/"one"/"empty"; an empty text keeps the current value.
    void setSwitches(const std::string& app, const std::string& href, const std::string& versions);
    void reset();
    [[nodiscard]] int requestCount(const std::string& name);
    [[nodiscard]] std::string lastIfNoneMatch();

private:
    void build();
    std::mutex mutex_;
    WsEndpoint endpoint_;
    std::string template_;
    std::optional<RespackListing> respack_;
    ConfigSwitches switches_;
    std::string version_;
    std::vector<std::uint8_t> body_;
    std::string etag_;
    std::map<std::string, int> statuses_;
    std::map<std::string, bool> tampered_;
    std::map<std::string, int> counts_;
    std::string lastIfNoneMatch_;
};

} // namespace vesk::devserver
