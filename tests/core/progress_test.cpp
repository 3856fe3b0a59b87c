/*
 * Tests progress reporting. Nested scopes each map their own 0..1 into a slice of their parent's,
 * shown progress never goes backwards, and after a cancel, checks and reports throw WorkCancelled
 * both on the calling thread and in task threads.
 */
#include "core/progress.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/parallel.h"

namespace tarnel {
namespace {

TEST(Progress, NestedScopesReportIntoTheirPartAndNeverGoBack) {
    reportProgress(1, 2);  // no scope: nothing to report to, nothing thrown
    checkCancelled();
    Progress progress;
    {
        const ProgressScope whole(progress);
        {
            const ProgressScope decode(0.0, 0.8);
            reportProgress(1, 2);
            // Half of the slice 0..0.8 is 0.4 of the whole, which is 400 permille.
            EXPECT_EQ(progress.permille(), 400);
            {
                const ProgressScope half(0.5, 1.0);  // 0.4 .. 0.8 of the whole
                reportProgress(1, 4);
                // The inner scope maps to 0.4..0.8; a quarter of it is 0.4 + 0.1 = 0.5, which is
                // 500 permille.
                EXPECT_EQ(progress.permille(), 500);
            }
            reportProgress(0, 2);  // behind what is shown: ignored
            EXPECT_EQ(progress.permille(), 500);
        }
        const ProgressScope convert(0.8, 1.0);
        reportProgress(3, 3);
        EXPECT_EQ(progress.percent(), 100);
    }
    // Once every scope has closed, no progress target is left.
    EXPECT_EQ(currentProgressFrame().progress, nullptr);
}

TEST(Progress, CancelStopsTheCallingThreadAndEveryTaskThread) {
    const ThreadingForTest forced(4, 0);
    Progress progress;
    const ProgressScope scope(progress);
    std::atomic<int> started{0};
    // Four tasks each add 16, filling the 64 units exactly, so progress must reach 100 percent.
    WorkCounter counter(64);
    runTasks(4, 64, [&](int) {
        ++started;
        for (int i = 0; i < 16; ++i) counter.add(1);
    });
    EXPECT_EQ(progress.percent(), 100);
    progress.cancel();
    EXPECT_THROW(checkCancelled(), WorkCancelled);
    EXPECT_THROW(reportProgress(1, 2), WorkCancelled);
    int threw = 0;
    try {
        runTasks(4, 64, [&](int) { checkCancelled(); });
    } catch (const WorkCancelled&) {
        ++threw;
    }
    // Several tasks throw, yet exactly one WorkCancelled reaches the caller.
    EXPECT_EQ(threw, 1);
    EXPECT_THROW(counter.add(1), WorkCancelled);
}

}  // namespace
}  // namespace tarnel
