/*
 * Downloads the client's configuration, checks and unpacks it, and answers questions about the
 * parsed XML. loadXML() starts a load, onLoaded() sorts out transport failures, onSuccess() goes
 * by the HTTP status, and onBody() turns the bytes into a document. Listeners hear COMPLETE,
 * IO_ERROR or FATAL_ERROR. The hub keeps document and ETag together, so that a later load can be
 * answered with 304. The resource version and the uiid come from the platform layer, not from the
 * XML.
 */
#include "vesk/net/ClientConfig.hpp"

#include "vesk/data/rules/AccountRules.hpp"
#include "vesk/errors/MultipleInstanciationError.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/io/NativeConstants.hpp"
#include "vesk/net/ConfigBody.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"
#include "vesk/utils/FileUtil.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/IllegalOperationError.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace vesk::net {
namespace {

constexpr const char* RES_VERSION_KEY = "resVersion";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string fill(const char* message, int first, std::optional<int> second = std::nullopt)
{
    std::string text = replaceAll(message, "{0}", std::to_string(first));
    return second ? replaceAll(std::move(text), "{1}", std::to_string(*second)) : text;
}

// Accepts digits only, and only as the whole text: 42 is read, while an empty text, -1, 42x and a
// number beyond 64 bits give none.
std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The inner cast is needed because toupper is undefined for negative char values.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 0;
}

bool contains(std::initializer_list<int> numbers, int number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

} // namespace

ClientConfig* ClientConfig::instance_ = nullptr;

ClientConfig::ClientConfig(Context context) : context_(std::move(context))
{
    // A throw here skips the destructor, so the first instance stays registered.
    if (instance_ != nullptr) {
        throw errors::MultipleInstanciationError("ClientConfig");
    }
    instance_ = this;
}

ClientConfig::~ClientConfig()
{
    // The listeners hold a plain this, so a result that came later would reach a destroyed object.
    if (loader_) {
        loader_->removeEventListeners();
    }
    instance_ = nullptr;
}

ClientConfig& ClientConfig::inst()
{
    if (instance_ == nullptr) {
        throw engine::IllegalOperationError("ClientConfig is not made yet");
    }
    return *instance_;
}

// Fills the pattern from the ConfigUrl file: {0} with the OS letter and {1} with the app version,
// its dots as underscores, so 1.2.3 becomes 1_2_3. The fallback form leaves the version empty.
std::string ClientConfig::configUrl(bool fallback) const
{
    const auto text = utils::FileUtil::readString(context_.packageDirectory / "ConfigUrl");
    const std::string letter = context_.osLetter
                                   ? *context_.osLetter
                                   : ((void)utils::DeviceUtil::osType(), utils::DeviceUtil::osTypeLetter());
    const std::string version = fallback ? "" : replaceAll(context_.hub.appVersion(), ".", "_");
    return replaceAll(replaceAll(utils::StringUtil::trim(text.value_or("")), "{0}", letter), "{1}", version);
}

void ClientConfig::loadXML(const std::optional<std::string>& url)
{
    const std::string target = url ? *url : configUrl();
    // Cutting off an earlier load keeps its late result from being taken for this one.
    if (loader_) {
        loader_->removeEventListeners();
    }
    loader_ = std::make_shared<external::AsyncLoader>(context_.bridge);
    for (const char* type : {external::AsyncLoaderEvent::COMPLETE, external::AsyncLoaderEvent::IO_ERROR}) {
        // The target travels with the listener because onSuccess() compares it with the fallback
        // URL on a 404.
        loader_->addEventListener(type, [this, target](engine::Event& event) { onLoaded(event, target); });
    }
    native::LoadOptions options;
    // The ETag belongs to the document in the hub's cache, which is what a 304 reply brings back
    // into use.
    if (const auto& etag = context_.hub.configCache().etag; etag && !etag->empty()) {
        options.etag = etag;
    }
    loader_->load(target, io::NativeConstants::FILE_TYPE_HTTP_RAW, options);
}

void ClientConfig::onLoaded(engine::Event& event, const std::string& url)
{
    // The loader is done either way; dropping our hold on it ends its listeners too.
    const auto loader = std::move(loader_);
    loader->removeEventListeners();
    auto* loadEvent = external::AsyncLoaderEvent::from(event);
    auto* data = loadEvent ? loadEvent->loadData() : nullptr;
    if (data == nullptr) {
        return fail(FATAL_ERROR, fill(MESSAGE_UNKNOWN, 0, -1));
    }
    const bool started = event.type() == external::AsyncLoaderEvent::COMPLETE;
    if (!started || data->errorNumber != 0) {
        // The event supplies data, so the values needed later are copied before dispose().
        const int errorNumber = data->errorNumber;
        const bool transfer = started && data->cerrtype.value_or(0) == 1;
        loadEvent->dispose();
        if (!transfer) {
            // A load that could not start, or failed other than in the transfer, has no remedy.
            context_.log("ClientConfig: the configuration load failed with error " +
                         std::to_string(errorNumber));
            return fail(FATAL_ERROR, fill(MESSAGE_UNKNOWN, 0, errorNumber));
        }
        const auto [type, message] = curlFailure(errorNumber);
        return fail(type, message);
    }
    onSuccess(*data, url);
    loadEvent->dispose();
}

void ClientConfig::onSuccess(external::AsyncLoaderEventData& data, const std::string& url)
{
    const int status = data.httpStatus.value_or(0);
    if (status == 200) {
        const native::Bytes body = data.data ? std::move(*data.data) : native::Bytes{};
        return onBody(body, data.etag);
    }
    if (status == 304) {
        xml_ = context_.hub.configCache().xml;
        return dispatchEventWith(COMPLETE);
    }
    if (status == 404) {
        const std::string fallback = configUrl(true);
        // Only a load of another URL leads on to the fallback. A 404 for the fallback itself ends
        // in IO_ERROR, which prevents an endless loop.
        if (url != fallback) {
            return loadXML(fallback);
        }
        return fail(IO_ERROR, fill(MESSAGE_HTTP_NOT_FOUND, status));
    }
    fail(IO_ERROR, fill(MESSAGE_HTTP_STATUS, status));
}

void ClientConfig::onBody(std::span<const std::uint8_t> body, const std::optional<std::string>& etag)
{
    // The checksum is tested on the body as received, before it is unpacked. A refused body leaves
    // xml_ and the hub's cache as they were.
    if (!ConfigBody::checksumMatches(body)) {
        return fail(FATAL_ERROR, MESSAGE_BAD_DATA);
    }
    auto document = std::make_shared<pugi::xml_document>();
    try {
        // The first four bytes are not part of the compressed data.
        const std::string text = ConfigBody::decompress(body.subspan(4));
        // load_buffer copies the text, so the document does not depend on it afterwards.
        if (!document->load_buffer(text.data(), text.size())) {
            return fail(FATAL_ERROR, MESSAGE_BAD_DATA);
        }
    } catch (const ConfigBodyError&) {
        return fail(FATAL_ERROR, MESSAGE_BAD_DATA);
    }
    // The cache and xml_ share one document. Both are set before the event goes out, since a
    // listener may read the configuration at once.
    xml_ = document;
    context_.hub.setConfigCache(ConfigCache{std::move(document), etag});
    dispatchEventWith(COMPLETE);
}

void ClientConfig::fail(const char* type, std::string message)
{
    dispatchEventWith(type, false, ClientConfigMessage{std::move(message)});
}

// Only the first group is reported as IO_ERROR; a number in no list gets FATAL_ERROR with the
// unknown message. 28 gives the network message with {0} as 1 and {1} as 28, while failures
// outside the transfer put 0 in {0}.
std::pair<const char*, std::string> ClientConfig::curlFailure(int errorNumber)
{
    if (contains({7, 28, 36, 52, 55, 56, 81}, errorNumber)) {
        return {IO_ERROR, fill(MESSAGE_NETWORK, 1, errorNumber)};
    }
    if (contains({18, 23, 27}, errorNumber)) {
        return {FATAL_ERROR, fill(MESSAGE_RESTART, 1, errorNumber)};
    }
    if (contains({2, 3, 5, 6, 47, 61, 63, 75, 78}, errorNumber)) {
        return {FATAL_ERROR, fill(MESSAGE_FATAL, 1, errorNumber)};
    }
    return {FATAL_ERROR, fill(MESSAGE_UNKNOWN, 1, errorNumber)};
}

// Without a document this is an empty node. pugixml allows child() and text() on it, so the
// getters below read empty texts and need no test of their own.
pugi::xml_node ClientConfig::root() const
{
    return xml_ ? xml_->document_element() : pugi::xml_node();
}

std::optional<native::ws::Uiid> ClientConfig::uiid() const
{
    return uiidFromText(context_.platform.getUIID());
}

std::optional<native::ws::Uiid> ClientConfig::uiidFromText(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    return data::uidBytes(*text);
}

std::optional<std::string> ClientConfig::respackBaseUrl() const
{
    const std::string base = root().child("respack").child("base").text().as_string();
    return base.empty() ? std::nullopt : std::optional(base);
}

WsConfig ClientConfig::wsConfig() const
{
    const auto ws = root().child("ws");
    WsConfig config;
    config.host = ws.child("host").text().as_string();
    config.path = ws.child("path").text().as_string();
    const auto port = parseUnsigned(ws.child("port").text().as_string());
    // A port that is missing, not a plain number or wider than 32 bits becomes 0.
    config.port = port && *port <= 0xFFFFFFFFu ? static_cast<unsigned>(*port) : 0;
    config.pkey = keyFromHex(ws.child("pkey").text().as_string());
    return config;
}

// Two digits make one byte, high half first: 1F gives 31. A single digit left at the end is not
// used.
native::ws::Bytes ClientConfig::keyFromHex(const std::string& text)
{
    native::ws::Bytes key(text.size() / 2);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(hexValue(text[2 * i]) << 4 | hexValue(text[2 * i + 1]));
    }
    return key;
}

// -1 stands for no usable version: nothing stored, text that is not a plain number, or a value
// above the range of int.
int ClientConfig::getResVersion() const
{
    const auto text = context_.platform.getDefaults(RES_VERSION_KEY);
    const auto value = text ? parseUnsigned(*text) : std::nullopt;
    return value && *value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
               ? static_cast<int>(*value)
               : -1;
}

void ClientConfig::setResVersion(int value)
{
    context_.platform.setDefaults({{RES_VERSION_KEY, std::to_string(value)}});
}

void ClientConfig::setResVersion(const std::string& url)
{
    const auto last = url.find_last_of("0123456789");
    if (last == std::string::npos) {
        context_.log("ClientConfig: no resource version in \"" + url + "\"; nothing stored");
        return;
    }
    const auto first = url.find_last_not_of("0123456789", last);
    // When the URL itself starts with the run, there is no character before it and the run begins
    // at 0.
    const auto begin = first == std::string::npos ? 0 : first + 1;
    const auto value = parseUnsigned(std::string_view(url).substr(begin, last + 1 - begin));
    const std::uint64_t diff = utils::StringUtil::endWith(url, ".diff") ? 1 : 0;
    if (!value || *value + diff > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        context_.log("ClientConfig: resource version out of range in \"" + url + "\"; nothing stored");
        return;
    }
    setResVersion(static_cast<int>(*value + diff));
}

std::optional<std::string> ClientConfig::appLicenseKey() const
{
    const auto text = utils::FileUtil::readString(context_.applicationDirectory / "license" / "key");
    if (!text) {
        return std::nullopt;
    }
    // Trimming keeps a line break at the end of the file out of the key.
    return utils::StringUtil::trim(*text);
}

} // namespace vesk::net
