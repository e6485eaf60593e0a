#pragma once
// The client's two file trees, the package tree ("pkg", shipped files) and the resource tree
// ("res", downloaded packs), and the rule that maps a resource name to the file to load.
//
// resolveNativeResFile keeps the location forms "/", "app:", "app-storage:" and "file:" for paths
// our own code writes. Names from the server, packs or downloads always travel inside a relative
// prefix, or through resolveOutsideName, which refuses those forms: a relative name is confined to
// its tree, and a refused name resolves to a file that never exists, so it loads as missing.

#include <filesystem>
#include <optional>
#include <string>

namespace vesk::engine {
class Application;
} // namespace vesk::engine

namespace vesk::utils {

class AssetUtil {
public:
    AssetUtil() = delete;

    static constexpr const char* RESOURCE_DIR_NAME = "res";
    static constexpr const char* RESOURCE_PKG_NAME = "pkg";
    static constexpr const char* VOICE_BASE_DIR = "sound/voice";
    static constexpr const char* HEX_MAP_BASE_DIR = "quest/q_map_xml";
    // What a refused name resolves to: a path below a non-directory, which can never exist.
    static constexpr const char* REFUSED_FILE = "/dev/null/refused";

    // The directories of the engine's application object, and the package copy's version.
    struct Directories {
        std::filesystem::path storage;
        std::filesystem::path application;
        // The desktop package directory in place of "pkg" in the application directory.
        std::optional<std::filesystem::path> packageOverride;
        std::string appVersion;
    };
    static void setDirectories(Directories directories);
    // The directories of the running application, with an optional package override (--pkg-dir).
    [[nodiscard]] static Directories directoriesOf(const engine::Application& application,
                                                   std::optional<std::filesystem::path> packageOverride = {});

    // iOS: "pkg" in the application directory. Android: "pkg" in storage, copied from the
    // application's "pkg" when "appVersion" of the store differs from the application version.
    // Desktop: the override, else "pkg" in the application directory. Other systems throw.
    static void initNativePkgDir();
    // "res" in storage, made when missing.
    static void initNativeResDir();

    [[nodiscard]] static const std::string& resDir();
    [[nodiscard]] static const std::string& pkgDir();

    [[nodiscard]] static std::string resolveNativePkgFile(const std::string& path);
    [[nodiscard]] static std::string resolveNativeResFile(const std::string& path);
    // Like resolveNativeResFile for a name from outside: every location form is refused.
    [[nodiscard]] static std::string resolveOutsideName(const std::string& name);

    // ".png" becomes ".rqz"; ".xml" and ".txt" get a "z"; anything else stays.
    [[nodiscard]] static std::string rewriteExtension(const std::string& path);

private:
    static void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);
};

} // namespace vesk::utils
