#pragma once
// Runs one unpacker job to its end for tests: its reports up to the terminal one, then a tree
// removal behind it on the same thread, whose report shows that nothing of the job followed.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/IResunpackContext.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"
#include "native/support/ReportWait.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::testing {

inline bool isTerminalReport(const std::string& code)
{
    return code != native::resunpack::PROGRESS && code != native::resunpack::PROGRESS_TOTAL;
}

// Waits for the unpacker's next report and checks that it is the removal's.
inline void expectRmdirsNext(native::IResunpackContext& context, native::StatusQueue& queue,
                             const std::string& missingPath)
{
    (void)context.resunpackRmdirs(missingPath);
    const auto marker = waitForReport(queue);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->code, native::resunpack::RMDIRS_FINISHED)
        << marker->context << " sent " << marker->code;
}

inline std::vector<native::StatusReport> runUnpack(native::IResunpackContext& context,
                                                   native::StatusQueue& queue, const std::string& url,
                                                   const std::string& base, const std::string& missingPath)
{
    native::Bytes handle;
    (void)context.resunpackStart(handle, url, base);
    const auto job = native::IResunpackContext::jobContextName(*native::IResunpackContext::jobOf(handle));
    std::vector<native::StatusReport> reports;
    while (auto report = waitForReport(queue)) {
        EXPECT_EQ(report->context, job);
        reports.push_back(*report);
        if (isTerminalReport(report->code)) {
            break;
        }
    }
    EXPECT_TRUE(!reports.empty() && isTerminalReport(reports.back().code)) << "no terminal report";
    expectRmdirsNext(context, queue, missingPath);
    (void)context.resunpackEnd(handle);
    return reports;
}

} // namespace vesk::testing
