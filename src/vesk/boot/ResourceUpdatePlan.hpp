#pragma once
// What the boot must fetch to bring the resource directory from the stored version to the
// latest listed one: nothing, a full pack after emptying the directory, or the listed diffs.

#include <optional>
#include <string>
#include <vector>

namespace vesk::boot {

struct ResourceUpdatePlan {
    enum class Kind { Nothing, FullPack, Diffs, ConfigurationError };

    Kind kind = Kind::Nothing;
    // The pack addresses in fetch order (one for a full pack).
    std::vector<std::string> urls;
    // Why the configuration cannot be used, for the error alert.
    std::string error;

    [[nodiscard]] bool emptyFirst() const { return kind == Kind::FullPack; }

    // Stored version (-1 when none), the listed version ids in document order, and the base address.
    [[nodiscard]] static ResourceUpdatePlan decide(int localVersion,
                                                   const std::vector<std::string>& listedIds,
                                                   const std::optional<std::string>& baseUrl);
    // The decimal number left-padded with "0" to 6 characters; a longer number stays whole.
    [[nodiscard]] static std::string versionPath(long long id);

    static constexpr const char* MESSAGE_NO_VERSIONS =
        "リソースの設定が正しくありません。\n\n(バージョンの一覧がありません)";
    static constexpr const char* MESSAGE_BAD_VERSION =
        "リソースの設定が正しくありません。\n\n(バージョン番号が正しくありません)";
    static constexpr const char* MESSAGE_NO_BASE =
        "リソースの設定が正しくありません。\n\n(ダウンロード先がありません)";
};

} // namespace vesk::boot
