/*
 * Decides whether an address may be read and turns the outcome into one UrlLoadResult. load()
 * first asks localFile(), which maps the address to a path and gives it up unless below() finds it
 * within an allowed directory. An address without a local file must pass allowedRemote() before
 * the HTTP client sees it. Local reads and refusals are answered through a zero-delay timer,
 * remote ones from the client's callback. Loads share no changing state, so several can be under
 * way at once.
 */
#include "vesk/common/display/AssetUrlLoader.hpp"

#include "engine/app/HttpClient.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>

namespace vesk::common {
namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The path of a location below its scheme, without a query or fragment.
std::string locationPath(std::string_view rest)
{
    // Without a query or fragment find_first_of gives npos, and substr then takes the whole text.
    const auto end = rest.find_first_of("?#");
    return std::string(rest.substr(0, end));
}

// Lexically below the base, after both are made absolute and their links resolved.
bool below(const std::filesystem::path& base, const std::filesystem::path& file)
{
    // An empty base stands for a place that is not set, and no file counts as below it.
    if (base.empty()) {
        return false;
    }
    // The error_code overloads turn a path that can't be resolved into a refusal instead of an
    // exception.
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(base, error);
    if (error) {
        return false;
    }
    const auto target = std::filesystem::weakly_canonical(file, error);
    if (error) {
        return false;
    }
    // Comparing whole path elements matters: for the base /data/app, the file /data/app2/a becomes
    // ../app2/a and is refused, though the plain text begins alike. The base itself yields "." and
    // is accepted.
    const auto relative = target.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". A percent sign without two hex
// digits after it stays as it is.
std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

AssetUrlLoader::AssetUrlLoader(Places places, engine::HttpClient* http, SetTimeout setTimeout)
    : places_(std::move(places)), http_(http), setTimeout_(std::move(setTimeout))
{
}

bool AssetUrlLoader::inside(const std::filesystem::path& file) const
{
    return below(places_.application, file) || below(places_.storage, file);
}

std::optional<std::filesystem::path> AssetUrlLoader::localFile(const std::string& url) const
{
    const auto under = [&](std::string_view scheme,
                           const std::filesystem::path& base) -> std::optional<std::filesystem::path> {
        // The query is cut off before decoding, so an encoded question mark, "%3F", stays part of
        // the file name.
        std::string path = percentDecoded(locationPath(std::string_view(url).substr(scheme.size())));
        // Joining a base with an absolute path would discard the base, so leading slashes go
        // first: "app:/img/a.png" gives img/a.png below the application directory.
        while (!path.empty() && path.front() == '/') {
            path.erase(path.begin());
        }
        const auto file = base / path;
        return below(base, file) ? std::optional(file) : std::nullopt;
    };
    if (url.starts_with("app:")) {
        return under("app:", places_.application);
    }
    if (url.starts_with("app-storage:")) {
        return under("app-storage:", places_.storage);
    }
    if (url.starts_with("file://")) {
        std::string rest = locationPath(std::string_view(url).substr(7));
        // file://localhost/a and file:///a name the same file; other hosts are not local.
        if (rest.starts_with("localhost/")) {
            rest = rest.substr(9);
        }
        if (!rest.starts_with("/")) {
            return std::nullopt;
        }
        // Decoding comes before the directory check, so that "%2e%2e" is judged as the ".." it
        // stands for.
        const std::filesystem::path file = percentDecoded(rest);
        return inside(file) ? std::optional(file) : std::nullopt;
    }
    return std::nullopt;
}

bool AssetUrlLoader::allowedRemote(const std::string& url) const
{
    constexpr std::string_view scheme = "https://";
    if (places_.serverHost.empty() || lower(url.substr(0, scheme.size())) != scheme) {
        return false;
    }
    const std::string rest = url.substr(scheme.size());
    const auto end = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, end);
    // Text before an "@" is user information and not the host, so such an address is refused
    // rather than taken apart.
    if (authority.find('@') != std::string::npos) {
        return false;
    }
    // The port is dropped before the comparison: "Host:8443" is compared as "host".
    std::string host = authority.substr(0, authority.find(':'));
    return !host.empty() && lower(host) == lower(places_.serverHost);
}

void AssetUrlLoader::load(const std::string& url, std::function<void(UrlLoadResult)> done) const
{
    // The callback is shared because either the timer or the HTTP client may end up holding it.
    // Neither keeps a pointer to this loader, which may go before the answer arrives.
    auto shared = std::make_shared<std::function<void(UrlLoadResult)>>(std::move(done));
    const auto answerLater = [this, shared](UrlLoadResult result) {
        setTimeout_([shared, result = std::move(result)]() mutable { (*shared)(std::move(result)); }, 0);
    };
    if (const auto file = localFile(url)) {
        // The file is read here, within the call; only the answer is put off. An empty file gives
        // an empty byte list, which differs from the missing bytes of a failure.
        std::ifstream in(*file, std::ios::binary);
        UrlLoadResult result;
        if (in) {
            result.bytes =
                native::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            result.error = "cannot read " + file->string();
        }
        answerLater(std::move(result));
        return;
    }
    if (!allowedRemote(url) || http_ == nullptr) {
        answerLater({std::nullopt, {}, false, "address refused: " + engine::HttpClient::redact(url)});
        return;
    }
    http_->get(url, [shared](const engine::HttpResponse& response) {
        UrlLoadResult result;
        // Only status 200 delivers a body; a 204, for example, is reported as "HTTP status 204".
        if (response.answered() && response.status == 200) {
            result.bytes = native::Bytes(response.body.begin(), response.body.end());
            if (const std::string* type = response.header("content-type")) {
                result.contentType = lower(*type);
            }
        } else {
            result.error =
                response.answered() ? "HTTP status " + std::to_string(response.status) : response.error;
        }
        (*shared)(std::move(result));
    });
}

} // namespace vesk::common
