/*
 * Keeps a JSON object in memory and mirrors it to one file per name. getLocal() checks the name,
 * builds the path and loads; changes made through data() stay in memory until flush() writes them.
 * A file that fails the checks is moved aside and the store starts empty, with a note for the
 * caller.
 */
#include "engine/app/SharedObject.hpp"

#include "engine/app/AtomicFile.hpp"
#include "engine/app/Error.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vesk::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxName = 64;
// A store is small; anything larger is not ours.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

} // namespace

SharedObject::SharedObject(std::string name, fs::path path) : name_(std::move(name)), path_(std::move(path))
{
}

bool SharedObject::isValidName(const std::string& name)
{
    // The name becomes part of a file name, so dots and path separators are left out. Plain
    // character ranges keep the answer independent of the locale.
    return !name.empty() && name.size() <= kMaxName && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

SharedObject SharedObject::getLocal(const fs::path& directory, const std::string& name)
{
    if (!isValidName(name)) {
        throw Error("Invalid shared object name: " + name);
    }
    SharedObject object(name, directory / (name + ".json"));
    object.load();
    return object;
}

void SharedObject::load()
{
    std::error_code error;
    // A first run has no file; data_ then keeps its initial empty object.
    if (!fs::exists(path_, error)) {
        return;
    }
    const auto size = fs::file_size(path_, error);
    // Checked before reading, so that an oversized file is never pulled into memory.
    if (error || size > kMaxFileSize) {
        setAside("unreadable");
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto document = nlohmann::json::parse(text.str(), nullptr, false);
    // The order matters: the document must be known to be an object, and a key to be present,
    // before either is looked into. A parse error arrives here as a discarded value, because
    // exceptions were turned off in the call above.
    if (document.is_discarded() || !document.is_object() || document.value("format", "") != FORMAT ||
        !document.contains("version") || !document["version"].is_number_integer() ||
        document["version"].get<int>() != VERSION || !document.contains("data") ||
        !document["data"].is_object()) {
        setAside("damaged or unknown");
        return;
    }
    data_ = std::move(document["data"]);
}

void SharedObject::setAside(const std::string& why)
{
    // Moving the file keeps the next flush() from overwriting it. The suffix is appended, so
    // "scores.json" becomes "scores.json.corrupt", and an earlier file of that name is replaced. A
    // failed rename is only mentioned in the note.
    auto kept = path_;
    kept += ".corrupt";
    std::error_code error;
    fs::rename(path_, kept, error);
    recoveryNote_ = why + " shared object file " + path_.string() +
                    (error ? std::string(" (left in place)") : " (kept as " + kept.filename().string() + ")");
}

std::optional<std::string> SharedObject::getString(const std::string& key) const
{
    const auto it = data_.find(key);
    if (it == data_.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

void SharedObject::flush() const
{
    std::error_code error;
    // A directory that already exists is not an error.
    fs::create_directories(path_.parent_path(), error);
    if (error) {
        throw Error("Cannot create directory " + path_.parent_path().string() + ": " + error.message());
    }
    // data() hands out a mutable reference, so a caller may have put an array or a number there,
    // which load() would refuse on the next run.
    if (!data_.is_object()) {
        throw Error("Cannot store shared object " + name_ + ": its data is not an object");
    }
    const nlohmann::json document{{"format", FORMAT}, {"version", VERSION}, {"name", name_}, {"data", data_}};
    std::string text;
    try {
        // dump() throws on strings that are not valid UTF-8. The text is completed before the file
        // is touched, so such a failure leaves the stored file as it was.
        text = document.dump(1, '\t') + "\n";
    } catch (const nlohmann::json::exception& e) {
        throw Error("Cannot store shared object " + name_ + ": " + e.what());
    }
    AtomicFile::write(path_, text);
}

void SharedObject::clear()
{
    data_ = nlohmann::json::object();
    std::error_code error;
    // Removing a file that was never flushed is no error.
    fs::remove(path_, error);
}

} // namespace vesk::engine
