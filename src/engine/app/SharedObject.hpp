#pragma once
// The local shared-object store: named sets of values kept between runs, one JSON file per name in
// the app-storage directory, written atomically and readable by the owner only (docs/formats.md).

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace vesk::engine {

class SharedObject {
public:
    static constexpr const char* FORMAT = "vesk-shared-object";
    static constexpr int VERSION = 1;

    // Opens the named store in the directory, reading what an earlier flush left. A file that does
    // not read as this format (damaged, or of a later version) is renamed to "<name>.json.corrupt",
    // and the store starts empty with a recoveryNote(). Throws Error for a name outside [A-Za-z0-9_-]{1,64}.
    static SharedObject getLocal(const std::filesystem::path& directory, const std::string& name);
    [[nodiscard]] static bool isValidName(const std::string& name);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // A JSON object of the stored values.
    [[nodiscard]] nlohmann::json& data() { return data_; }
    [[nodiscard]] const nlohmann::json& data() const { return data_; }
    // A text field, or nothing when absent or not text.
    [[nodiscard]] std::optional<std::string> getString(const std::string& key) const;

    // Writes the data to disk; throws Error when the file cannot be written (the old one stays).
    void flush() const;
    // Empties the data and deletes the file.
    void clear();
    [[nodiscard]] const std::optional<std::string>& recoveryNote() const { return recoveryNote_; }

private:
    SharedObject(std::string name, std::filesystem::path path);
    void load();
    void setAside(const std::string& why);

    std::string name_;
    std::filesystem::path path_;
    nlohmann::json data_ = nlohmann::json::object();
    std::optional<std::string> recoveryNote_;
};

} // namespace vesk::engine
