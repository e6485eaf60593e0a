/*
 * Performs one blocking HTTP request with libcurl on the calling thread. During curl_easy_perform
 * the callbacks collect the body and entity tag in a Transfer on the stack and poll the stop flag.
 * Afterwards load either reports curl's own error code or fills in status, tag and body, handing a
 * successful compressed body to FileLoader::decode.
 */
#include "native/nativeutil/HttpLoader.hpp"

#include "native/nativeutil/FileLoader.hpp"
#include "native/nativeutil/NativeError.hpp"
#include "native/nativeutil/detail/CurlSetup.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>

namespace vesk::native {
namespace {

struct Transfer {
    Bytes body;
    std::optional<std::string> etag;
    std::size_t maxBodySize = 0;
    const std::atomic<bool>* stop = nullptr;
};

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Loads run on several worker threads at once; call_once makes the others wait until the global
// set-up is complete.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Called once per received chunk. Returning fewer bytes than offered makes curl end the transfer
// with a write error, which is how the size limit takes effect; a body of exactly maxBodySize is
// accepted.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > transfer.maxBodySize) {
        return 0;
    }
    transfer.body.insert(transfer.body.end(), data, data + bytes);
    return bytes;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

// Keeps the entity tag of the last response only (a redirect's own tag is dropped).
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Each response in a redirect chain begins with its own status line, which marks the point to
    // forget the previous tag.
    if (startsWithNoCase(line, "HTTP/")) {
        transfer.etag.reset();
    } else if (startsWithNoCase(line, "etag:")) {
        // Quotes belong to the tag and stay: a line holding ETag: "a1" and its line ending yields
        // "a1" with the quotes.
        transfer.etag = std::string(trim(line.substr(5)));
    }
    return size * count;
}

// A nonzero return makes curl abort the transfer, which load then reports like other curl
// failures.
int onProgress(void* user, curl_off_t /*dlTotal*/, curl_off_t /*dlNow*/, curl_off_t /*ulTotal*/,
               curl_off_t /*ulNow*/)
{
    const auto& transfer = *static_cast<Transfer*>(user);
    return transfer.stop->load() ? 1 : 0;
}

// cerrtype 1 marks errorNumber as a curl code; 0 goes with the loader's own NativeError numbers.
void transferFailed(LoadContent& content, int code)
{
    content.errorNumber = code;
    content.cerrtype = 1;
}

} // namespace

LoadContent HttpLoader::load(const std::string& url, const LoadOptions& options, bool decodeZ,
                             const HttpSettings& settings, const std::atomic<bool>& stop)
{
    initCurlOnce();
    LoadContent content;
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        content.errorNumber = toInt(NativeError::HttpSetup);
        content.cerrtype = 0;
        return content;
    }
    Transfer transfer;
    transfer.maxBodySize = settings.maxBodySize;
    transfer.stop = &stop;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    // A line break would end the header and begin another, so a tag containing one is not sent and
    // the request goes out unconditional.
    if (options.etag && options.etag->find_first_of("\r\n") == std::string::npos) {
        headers.reset(curl_slist_append(nullptr, ("If-None-Match: " + *options.etag).c_str()));
    }
    CURL* handle = curl.get();
    detail::applyTransferSettings(handle, url, settings);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // curl leaves progress callbacks off by default; without this onProgress would not run and a
    // stop would go unnoticed.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (headers) {
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }
    const CURLcode result = curl_easy_perform(handle);
    // Whatever part of the body had arrived is discarded with transfer, and httpStatus is not set.
    if (result != CURLE_OK) {
        transferFailed(content, static_cast<int>(result));
        return content;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    content.httpStatus = static_cast<int>(status);
    content.etag = std::move(transfer.etag);
    // Only a 2xx body is unpacked; with other statuses the bytes are kept as received. Status and
    // tag are already set, so they remain even when decoding fails.
    if (decodeZ && status >= 200 && status < 300) {
        FileLoader::decode(LoadType::HttpZ, std::move(transfer.body), content);
    } else {
        content.data = std::move(transfer.body);
    }
    return content;
}

} // namespace vesk::native
