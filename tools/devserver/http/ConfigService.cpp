#include "devserver/http/ConfigService.hpp"

#include "devserver/Hex.hpp"
#include "vesk/net/ConfigBody.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace vesk::devserver {
namespace {

void setChildText(pugi::xml_node parent, const char* name, const std::string& value)
{
    auto child = parent.child(name);
    if (!child) {
        child = parent.append_child(name);
    }
    child.text().set(value.c_str());
}

} // namespace

ConfigService::ConfigService(const std::string& xml, WsEndpoint endpoint) : endpoint_(std::move(endpoint))
{
    build(xml);
}

void ConfigService::build(const std::string& xml)
{
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) {
        throw engine::Error("the client configuration template does not parse");
    }
    auto root = doc.document_element();
    version_ = root.child("app").attribute("version").as_string();
    std::replace(version_.begin(), version_.end(), '.', '_');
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
    char tag[16];
    std::snprintf(tag, sizeof tag, "\"%08x\"", net::ConfigBody::xxhash32(body_));
    etag_ = tag;
}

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
    ++counts_[name];
    const auto inm = request.headers.find("if-none-match");
    lastIfNoneMatch_ = inm == request.headers.end() ? "" : inm->second;
    if (const auto it = statuses_.find(name); it != statuses_.end()) {
        return HttpResponse{it->second, {}, "status injected"};
    }
    bool known = false;
    for (const char os : {'a', 'i', 'd'}) {
        known = known || name == fileName(os, true) || name == fileName(os, false);
    }
    if (request.method != "GET" || !known) {
        return HttpResponse{404, {}, "not found"};
    }
    if (!tampered_[name] && lastIfNoneMatch_ == etag_) {
        return HttpResponse{304, {{"ETag", etag_}}, {}};
    }
    auto body = body_;
    if (tampered_[name] && body.size() > 10) {
        body[10] ^= 0x5A;
    }
    return HttpResponse{200,
                        {{"ETag", etag_}, {"Content-Type", "application/octet-stream"}},
                        std::string(body.begin(), body.end())};
}

void ConfigService::setStatus(const std::string& name, int status)
{
    const std::lock_guard lock(mutex_);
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
    build(xml);
}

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
    return counts_[name];
}

std::string ConfigService::lastIfNoneMatch()
{
    const std::lock_guard lock(mutex_);
    return lastIfNoneMatch_;
}

} // namespace vesk::devserver
