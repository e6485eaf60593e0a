/*
 * Maps asset names to files in the package and resource directories, which it keeps in one
 * process-wide state. The order of calls matters: setDirectories() first, then the two init
 * methods, and only then the resolve methods, since both directory texts are empty until set.
 * Names are joined through ConfinedPath, and a refused one becomes REFUSED_FILE, so callers get a
 * path text either way. Location forms such as "app:" are understood by resolveNativeResFile()
 * alone.
 */
#include "vesk/utils/AssetUtil.hpp"

#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/IllegalOperationError.hpp"
#include "native/common/ConfinedPath.hpp"

namespace vesk::utils {
namespace {

namespace fs = std::filesystem;

struct State {
    AssetUtil::Directories directories;
    std::string pkgDir;
    std::string resDir;
};

State& state()
{
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static State instance;
    return instance;
}

std::string under(const std::string& base, const std::string& name)
{
    return native::ConfinedPath::join(base, name).value_or(AssetUtil::REFUSED_FILE);
}

// A location form as it stands, or nothing for a relative name.
std::optional<std::string> location(const std::string& path)
{
    const auto& dirs = state().directories;
    // Leading slashes must go, because joining a directory with an absolute path would drop the
    // directory. "app:/a.png" leaves "a.png".
    const auto rest = [&path](std::size_t prefix) {
        std::string tail = path.substr(prefix);
        while (tail.starts_with('/')) {
            tail.erase(0, 1);
        }
        return tail;
    };
    if (path.starts_with("app-storage:")) {
        return (dirs.storage / rest(12)).string();
    }
    if (path.starts_with("app:")) {
        return (dirs.application / rest(4)).string();
    }
    if (path.starts_with("file:")) {
        std::string absolute(1, '/');
        absolute += rest(5);
        return absolute;
    }
    if (path.starts_with('/')) {
        return path;
    }
    return std::nullopt;
}

} // namespace

void AssetUtil::setDirectories(Directories directories)
{
    state().directories = std::move(directories);
}

AssetUtil::Directories AssetUtil::directoriesOf(const engine::Application& application,
                                                std::optional<fs::path> packageOverride)
{
    return {application.applicationStorageDirectory(), application.applicationDirectory(),
            std::move(packageOverride), application.version()};
}

void AssetUtil::initNativePkgDir()
{
    auto& current = state();
    const auto& dirs = current.directories;
    switch (DeviceUtil::osType()) {
    case DeviceUtil::IOS:
        // Used in place, with no copy.
        current.pkgDir = (dirs.application / RESOURCE_PKG_NAME).string();
        return;
    case DeviceUtil::ANDROID: {
        const fs::path target = dirs.storage / RESOURCE_PKG_NAME;
        auto& platform = platform::PlatformUtil::inst();
        // The package is copied only when the stored version differs from the current one, as on a
        // first run or after an update.
        if (platform.getDefaults("appVersion") != dirs.appVersion) {
            copyTree(dirs.application / RESOURCE_PKG_NAME, target);
            // Stored after the copy, so that a copy that throws is tried again at the next start.
            platform.setDefaults({{"appVersion", dirs.appVersion}});
        }
        current.pkgDir = target.string();
        return;
    }
    case DeviceUtil::UNKNOWN:
    case DeviceUtil::WINDOWS:
    case DeviceUtil::MAC:
        current.pkgDir = dirs.packageOverride.value_or(dirs.application / RESOURCE_PKG_NAME).string();
        return;
    default:
        throw engine::IllegalOperationError("initNativePkgDir: no package directory on this system");
    }
}

void AssetUtil::initNativeResDir()
{
    auto& current = state();
    const fs::path dir = current.directories.storage / RESOURCE_DIR_NAME;
    // Backup exclusion has no meaning on the desktop.
    fs::create_directories(dir);
    current.resDir = dir.string();
}

const std::string& AssetUtil::resDir()
{
    return state().resDir;
}

const std::string& AssetUtil::pkgDir()
{
    return state().pkgDir;
}

std::string AssetUtil::resolveNativePkgFile(const std::string& path)
{
    // The extension is kept as given here, unlike for resource files.
    return under(state().pkgDir, path);
}

std::string AssetUtil::rewriteExtension(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    // The length includes the dot: "a.png" has 5 - 1 = 4. Other lengths cannot match below.
    if (dot == std::string::npos || (path.size() - dot != 4 && path.size() - dot != 5)) {
        return path;
    }
    const std::string extension = path.substr(dot);
    if (extension == ".png") {
        return path.substr(0, dot) + ".rqz";
    }
    if (extension == ".xml" || extension == ".txt") {
        // "a.xml" becomes "a.xmlz", which matches none of these cases, so rewriting a second time
        // changes nothing.
        return path + "z";
    }
    return path;
}

std::string AssetUtil::resolveNativeResFile(const std::string& path)
{
    // Rewritten before the location is looked at, so "app:/a.png" also ends in ".rqz".
    const std::string rewritten = rewriteExtension(path);
    if (auto located = location(rewritten)) {
        return *located;
    }
    return under(state().resDir, rewritten);
}

std::string AssetUtil::resolveOutsideName(const std::string& name)
{
    // Location forms are not interpreted for these names: "file:/x" goes to the join like any
    // other name.
    return under(state().resDir, rewriteExtension(name));
}

void AssetUtil::copyTree(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory()) {
            copyTree(entry.path(), target);
        } else {
            // Files of the same name are replaced, while files found only in the target stay
            // there.
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

} // namespace vesk::utils
