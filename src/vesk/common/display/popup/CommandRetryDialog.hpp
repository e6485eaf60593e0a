#pragma once
// The fixed question after a failed send. Callers send again only when `result` is RESULT_YES.

#include "vesk/common/display/popup/YesNoDialog.hpp"

namespace vesk::common {

class CommandRetryDialog : public YesNoDialog {
public:
    static constexpr const char* MESSAGE = "通信エラーが発生しました。\n\n再試行しますか？";

    explicit CommandRetryDialog(ProjectPtr project) : YesNoDialog(std::move(project), MESSAGE) {}
};

} // namespace vesk::common
