// The libcurl functions the client calls, as stand-ins that open libcurl on the first call and
// forward to it. A process that makes no transfer (or none yet) never maps libcurl and the
// dozens of libraries it brings, which keeps them off the start-up's path.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "LazyLibrary.hpp"

#include <cstdarg>

namespace vesk::deps {
namespace {

// The name carries the ABI number, so the loader finds the runtime library without the development
// package's plain libcurl.so link. The slots below get their types from the headers of the build,
// so the two must agree on that ABI.
constexpr const char* kLibrary = "libcurl.so.4";

struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    // True only when all 17 slots are filled. While it is false some slots may be null, so callers
    // go through curl() rather than read a slot directly.
    bool loaded = false;
};

Curl load()
{
    Curl curl;
    void* const handle = openLibrary(kLibrary);
    if (handle == nullptr) {
        return curl;
    }
    curl.loaded = resolve(handle, kLibrary, "curl_global_init", curl.globalInit) &&
                  resolve(handle, kLibrary, "curl_easy_init", curl.easyInit) &&
                  resolve(handle, kLibrary, "curl_easy_setopt", curl.easySetopt) &&
                  resolve(handle, kLibrary, "curl_easy_perform", curl.easyPerform) &&
                  resolve(handle, kLibrary, "curl_easy_cleanup", curl.easyCleanup) &&
                  resolve(handle, kLibrary, "curl_easy_getinfo", curl.easyGetinfo) &&
                  resolve(handle, kLibrary, "curl_easy_strerror", curl.easyStrerror) &&
                  resolve(handle, kLibrary, "curl_slist_append", curl.slistAppend) &&
                  resolve(handle, kLibrary, "curl_slist_free_all", curl.slistFreeAll) &&
                  resolve(handle, kLibrary, "curl_multi_init", curl.multiInit) &&
                  resolve(handle, kLibrary, "curl_multi_add_handle", curl.multiAddHandle) &&
                  resolve(handle, kLibrary, "curl_multi_remove_handle", curl.multiRemoveHandle) &&
                  resolve(handle, kLibrary, "curl_multi_perform", curl.multiPerform) &&
                  resolve(handle, kLibrary, "curl_multi_poll", curl.multiPoll) &&
                  resolve(handle, kLibrary, "curl_multi_info_read", curl.multiInfoRead) &&
                  resolve(handle, kLibrary, "curl_multi_wakeup", curl.multiWakeup) &&
                  resolve(handle, kLibrary, "curl_multi_cleanup", curl.multiCleanup);
    return curl;
}

// Null when libcurl cannot be used; the calls then fail as libcurl's own calls fail.
const Curl* curl()
{
    // The language runs this initialiser once, even when several threads make the first call
    // together. A failed load is remembered too, so it is neither retried nor reported again.
    static const Curl library = load();
    return library.loaded ? &library : nullptr;
}

} // namespace
} // namespace vesk::deps

using vesk::deps::curl;

extern "C" {

CURLcode curl_global_init(long flags)
{
    // Asking curl() twice costs little: after the first call it only reads the static, and both
    // answers are the same.
    return curl() ? curl()->globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void)
{
    return curl() ? curl()->easyInit() : nullptr;
}

// The argument's type follows from the option's number, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    // Leaves before va_start, so this return owes no va_end.
    if (!curl()) {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_BAD_FUNCTION_ARGUMENT;
    // Option numbers are a base for the type plus an index, with bases 0, 10000, 20000, 30000 and
    // 40000, so the tests must run in ascending order. CURLOPT_URL is 10002: not below 10000 but
    // below 20000, so its argument is read as an object pointer. Reading with the wrong type would
    // be undefined behaviour.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = curl()->easySetopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = curl()->easySetopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        // The callback's real type is unknown here. A generic function pointer carries it through,
        // and libcurl turns it back into the type that the option calls for.
        result = curl()->easySetopt(handle, option, va_arg(arguments, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        // curl_off_t has 64 bits even where long has 32, so it needs its own branch.
        result = curl()->easySetopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = curl()->easySetopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

CURLcode curl_easy_perform(CURL* handle)
{
    return curl() ? curl()->easyPerform(handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* handle)
{
    if (curl()) {
        curl()->easyCleanup(handle);
    }
}

// Every information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    if (!curl()) {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, info);
    // Only the pointer is taken out; libcurl knows from the info's number what to write there.
    void* const out = va_arg(arguments, void*);
    va_end(arguments);
    return curl()->easyGetinfo(handle, info, out);
}

const char* curl_easy_strerror(CURLcode code)
{
    // The fallback ignores the code, so even CURLE_OK gives this text. It is a literal and must
    // not be freed.
    return curl() ? curl()->easyStrerror(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    return curl() ? curl()->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (curl()) {
        curl()->slistFreeAll(list);
    }
}

CURLM* curl_multi_init(void)
{
    return curl() ? curl()->multiInit() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle)
{
    return curl() ? curl()->multiAddHandle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle)
{
    return curl() ? curl()->multiRemoveHandle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    return curl() ? curl()->multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready)
{
    // Without libcurl this returns at once, without waiting for timeoutMs, and leaves ready
    // unwritten. A polling loop has to look at the result.
    return curl() ? curl()->multiPoll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    // Null also means that no message is left, so a loop draining the queue ends; queued is not
    // written.
    return curl() ? curl()->multiInfoRead(multi, queued) : nullptr;
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    return curl() ? curl()->multiWakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    return curl() ? curl()->multiCleanup(multi) : CURLM_BAD_HANDLE;
}

} // extern "C"
