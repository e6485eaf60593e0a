/*
 * Builds the client configuration from an XML template and answers HTTP requests for it. Every
 * change to the template, the pack list or the switches runs build again, which renews the packed
 * body, its ETag and the version used in file names. serve then answers from these ready results
 * and applies the faults set per name. One mutex guards this state between requests and admin
 * calls.
 */
#include "devserver/http/ConfigService.hpp"

#include "devserver/Hex.hpp"
#include "vesk/net/ConfigBody.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace vesk::devserver {
namespace {

// Reuses an element the template already has, so repeated settings replace its text instead of
// adding a second element.
void setChildText(pugi::xml_node parent, const char* name, const std::string& value)
{
    auto child = parent.child(name);
    if (!child) {
        child = parent.append_child(name);
    }
    child.text().set(value.c_str());
}

void setAttribute(pugi::xml_node node, const char* name, const std::string& value)
{
    auto attribute = node.attribute(name);
    if (!attribute) {
        attribute = node.append_attribute(name);
    }
    attribute.set_value(value.c_str());
}

// Edits only the parsed copy of the template, so a later build with other switches starts again
// from the original values.
void applySwitches(pugi::xml_node root, const ConfigSwitches& switches)
{
    auto app = root.child("app");
    if (switches.app == ConfigSwitches::App::Missing) {
        root.remove_child(app);
        // With no app element there is nothing to carry an href, so that switch has no effect
        // here.
        return;
    }
    if (!app) {
        app = root.prepend_child("app");
    }
    if (switches.app == ConfigSwitches::App::Differ) {
        setAttribute(app, "version", std::string(app.attribute("version").as_string()) + ".99");
    }
    switch (switches.href) {
    case ConfigSwitches::Href::Template:
        break;
    case ConfigSwitches::Href::Https:
        setAttribute(app, "href", "https://example.com/vesk/update");
        break;
    case ConfigSwitches::Href::None:
        app.remove_attribute("href");
        break;
    case ConfigSwitches::Href::Http:
        setAttribute(app, "href", "http://example.com/vesk/update");
        break;
    }
}

void listRespack(pugi::xml_node root, const RespackListing& listing, ConfigSwitches::Versions which)
{
    auto respack = root.child("respack");
    if (!respack) {
        respack = root.append_child("respack");
    }
    setChildText(respack, "base", listing.base);
    // The template's own versions are dropped, so the list holds nothing but packs from the
    // listing.
    respack.remove_child("versions");
    auto versions = respack.append_child("versions");
    std::vector<PackVersion> listed;
    if (which == ConfigSwitches::Versions::All) {
        listed = listing.versions;
    } else if (which == ConfigSwitches::Versions::One && !listing.versions.empty()) {
        // The listing is ordered oldest first, so the last entry is the newest. An empty listing
        // gives an empty versions element.
        listed.push_back(listing.versions.back());
    }
    for (const auto& pack : listed) {
        auto version = versions.append_child("version");
        setAttribute(version, "id", std::to_string(pack.id));
        // A size of 0 means there is no such file, so its attribute is left out: id 3 with full
        // 500 and diff 0 gives id="3" full="500".
        if (pack.full > 0) {
            setAttribute(version, "full", std::to_string(pack.full));
        }
        if (pack.diff > 0) {
            setAttribute(version, "diff", std::to_string(pack.diff));
        }
    }
}

// Maps an admin text to its enum value. Names are matched exactly, case included, and an unknown
// one throws.
template <typename Value>
Value parseSwitch(const std::string& text, Value current,
                  std::initializer_list<std::pair<const char*, Value>> names)
{
    if (text.empty()) {
        return current;
    }
    for (const auto& [name, value] : names) {
        if (text == name) {
            return value;
        }
    }
    throw engine::Error("unknown configuration switch: " + text);
}

} // namespace

ConfigService::ConfigService(const std::string& xml, WsEndpoint endpoint)
    : endpoint_(std::move(endpoint)), template_(xml)
{
    build();
}

// Takes no lock itself: the setters call it with mutex_ held, and the constructor runs before the
// object is shared. Starts from template_ each time, so switches do not pile up.
void ConfigService::build()
{
    pugi::xml_document doc;
    if (!doc.load_string(template_.c_str())) {
        throw engine::Error("the client configuration template does not parse");
    }
    auto root = doc.document_element();
    // Read before the switches are applied, so file names keep the template's version even when
    // the app element is changed or removed. "1.0.0" becomes "1_0_0".
    version_ = root.child("app").attribute("version").as_string();
    std::replace(version_.begin(), version_.end(), '.', '_');
    applySwitches(root, switches_);
    // Until setRespack has been called, the template's own respack element stays and the versions
    // switch does nothing.
    if (respack_) {
        listRespack(root, *respack_, switches_.versions);
    }
    auto ws = root.child("ws");
    if (!ws) {
        ws = root.append_child("ws");
    }
    setChildText(ws, "host", endpoint_.host);
    setChildText(ws, "port", std::to_string(endpoint_.port));
    setChildText(ws, "path", endpoint_.path);
    setChildText(ws, "pkey", toHex(endpoint_.key));
    std::ostringstream text;
    doc.save(text, "  ");
    body_ = net::ConfigBody::pack(text.str());
    // Two quotes, eight hex digits and the terminator need 11 bytes. The quotes are part of the
    // ETag, so an If-None-Match value must include them to match.
    char tag[16];
    std::snprintf(tag, sizeof tag, "\"%08x\"", net::ConfigBody::xxhash32(body_));
    etag_ = tag;
}

// For version 1_0_0 and letter a this gives "client-a-1_0_0.cfg", or "client-a-.cfg" as the
// fallback. serve calls it with mutex_ held, so locking here would deadlock.
std::string ConfigService::fileName(char os, bool versioned) const
{
    return std::string("client-") + os + "-" + (versioned ? version_ : "") + ".cfg";
}

std::optional<HttpResponse> ConfigService::serve(const HttpRequest& request)
{
    const std::string prefix = PREFIX;
    if (request.target.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    const auto name = request.target.substr(prefix.size());
    const std::lock_guard lock(mutex_);
    const auto inm = request.headers.find("if-none-match");
    // Recorded for every request below PREFIX, unknown names included; a request without the
    // header clears it.
    lastIfNoneMatch_ = inm == request.headers.end() ? "" : inm->second;
    bool known = false;
    for (const char os : {'a', 'i', 'd'}) {
        known = known || name == fileName(os, true) || name == fileName(os, false);
    }
    const auto injected = statuses_.find(name);
    // Only names served (or set by the admin) are counted, so that unknown names cost nothing.
    if (known || injected != statuses_.end()) {
        ++counts_[name];
    }
    // An injected status wins over the method and name checks, so it also works for names that are
    // otherwise unknown.
    if (injected != statuses_.end()) {
        return HttpResponse{injected->second, {}, "status injected"};
    }
    if (request.method != "GET" || !known) {
        return HttpResponse{404, {}, "not found"};
    }
    const bool tampered = tampered_.contains(name);
    // A tampered name skips the 304, so a client that already holds the current ETag still
    // receives the altered body.
    if (!tampered && lastIfNoneMatch_ == etag_) {
        return HttpResponse{304, {{"ETag", etag_}}, {}};
    }
    auto body = body_;
    if (tampered && body.size() > 10) {
        // Changes one byte of the copy only; body_ and the ETag remain those of the intact
        // configuration.
        body[10] ^= 0x5A;
    }
    return HttpResponse{200,
                        {{"ETag", etag_}, {"Content-Type", "application/octet-stream"}},
                        std::string(body.begin(), body.end())};
}

void ConfigService::setStatus(const std::string& name, int status)
{
    const std::lock_guard lock(mutex_);
    // 200 is the normal answer, so setting it removes the fault rather than storing one.
    if (status == 200) {
        statuses_.erase(name);
    } else {
        statuses_[name] = status;
    }
}

void ConfigService::tamper(const std::string& name)
{
    const std::lock_guard lock(mutex_);
    tampered_[name] = true;
}

void ConfigService::replaceXml(const std::string& xml)
{
    const std::lock_guard lock(mutex_);
    template_ = xml;
    build();
}

void ConfigService::setRespack(RespackListing listing)
{
    const std::lock_guard lock(mutex_);
    respack_ = std::move(listing);
    build();
}

void ConfigService::setSwitches(ConfigSwitches switches)
{
    const std::lock_guard lock(mutex_);
    switches_ = switches;
    build();
}

void ConfigService::setSwitches(const std::string& app, const std::string& href, const std::string& versions)
{
    using S = ConfigSwitches;
    ConfigSwitches next;
    {
        // The lock ends with this block because setSwitches below takes the same non-recursive
        // mutex.
        const std::lock_guard lock(mutex_);
        next = switches_;
    }
    next.app = parseSwitch(
        app, next.app, {{"match", S::App::Match}, {"differ", S::App::Differ}, {"missing", S::App::Missing}});
    next.href = parseSwitch(href, next.href,
                            {{"template", S::Href::Template},
                             {"https", S::Href::Https},
                             {"none", S::Href::None},
                             {"http", S::Href::Http}});
    next.versions =
        parseSwitch(versions, next.versions,
                    {{"all", S::Versions::All}, {"one", S::Versions::One}, {"empty", S::Versions::Empty}});
    // Reached only after all three texts have parsed, so one unknown word leaves every switch as
    // it was.
    setSwitches(next);
}

// Clears faults and counters only; the template, pack list and switches stay as last set.
void ConfigService::reset()
{
    const std::lock_guard lock(mutex_);
    statuses_.clear();
    tampered_.clear();
    counts_.clear();
    lastIfNoneMatch_.clear();
}

int ConfigService::requestCount(const std::string& name)
{
    const std::lock_guard lock(mutex_);
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

std::string ConfigService::lastIfNoneMatch()
{
    const std::lock_guard lock(mutex_);
    return lastIfNoneMatch_;
}

} // namespace vesk::devserver
