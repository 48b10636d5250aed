#include "engine/support/progress.h"

#include "support/fake_progress_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace progress_test {

std::vector<TNumberVariant> received;
int answer = 1;

int Receive(TNumberVariant report)
{
    received.push_back(report);
    return answer;
}

void LetThrottleWindowPass()
{
    test::TFakeProgressClock::PassWindow();
}

TEST(Progress_Report, PercentagesAreScaledIntoTheCurrentStage)
{
    const test::TFakeProgressClock clock;
    struct Case {
        int stageIndex;
        int stageCount;  // 0: no stage
        bool asPercent;  // ReportProgressPercent(percent) instead of ReportProgress(i, n)
        int i, n;
        double percent;
        double expected;
    };
    // The stage width is the integer 100 / count: three stages start at 0, 33, 66.
    for (const Case& c : {Case{0, 0, false, 1, 4, 0, 25.0}, Case{1, 3, false, 1, 2, 0, 33 + 50.0 / 3},
                          Case{2, 3, false, 3, 3, 0, 66 + 100.0 / 3}, Case{1, 2, false, 0, 7, 0, 50.0},
                          Case{0, 0, true, 0, 0, 12.5, 12.5}, Case{2, 3, true, 0, 0, 50.0, 66 + 50.0 / 3}}) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stageIndex << "/" << c.stageCount);
        if (c.stageCount)
            SetProgressStage(c.stageIndex, c.stageCount);
        else
            ClearProgressStage();
        LetThrottleWindowPass();
        received.clear();
        const int result = c.asPercent ? ReportProgressPercent(Receive, c.percent) : ReportProgress(Receive, c.i, c.n);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].kind, TNumberVariant::kNumber);
        EXPECT_NEAR(received[0].number, c.expected, 1e-9);
    }
    // Pairs are never scaled, and the stage stays until cleared.
    LetThrottleWindowPass();
    received.clear();
    EXPECT_EQ(ReportProgressCount(Receive, 3, 9), 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, TNumberVariant::kPair);
    EXPECT_EQ(received[0].a, 3);
    EXPECT_EQ(received[0].b, 9);
    ClearProgressStage();
}

TEST(Progress_Throttle, ReportsWithinOneHundredMillisecondsOfTheLastAreSwallowed)
{
    const test::TFakeProgressClock clock;
    ClearProgressStage();
    LetThrottleWindowPass();
    received.clear();
    answer = 0;
    // The callback's stop request comes back to the operation.
    EXPECT_EQ(ReportProgress(Receive, 1, 2), 0);
    // Swallowed reports answer "go on" whatever the callback would say.
    test::TFakeProgressClock::Advance(30);
    EXPECT_EQ(ReportProgress(Receive, 2, 2), 1);
    EXPECT_EQ(ReportProgressPercent(Receive, 99.0), 1);
    EXPECT_EQ(ReportProgressCount(Receive, 1, 1), 1);
    int now = 0;
    EXPECT_FALSE(ProgressDue(now));
    EXPECT_EQ(received.size(), 1u);
    // The last millisecond of the window still swallows.
    test::TFakeProgressClock::Advance(69);
    EXPECT_FALSE(ProgressDue(now));
    EXPECT_EQ(now, clock.Now());

    // Once the window is over the next report passes, and ProgressDue counts as one.
    test::TFakeProgressClock::Advance(1);
    EXPECT_TRUE(ProgressDue(now));
    EXPECT_EQ(ReportProgress(Receive, 2, 2), 1);
    EXPECT_EQ(received.size(), 1u);
    answer = 1;
}

TEST(Progress_Throttle, NullCallbackLeavesTheWindowAndZeroCountUsesIt)
{
    const test::TFakeProgressClock clock;
    ClearProgressStage();
    LetThrottleWindowPass();
    received.clear();
    EXPECT_EQ(ReportProgress(nullptr, 1, 2), 1);
    EXPECT_EQ(ReportProgressPercent(nullptr, 10.0), 1);
    EXPECT_EQ(ReportProgressCount(nullptr, 1, 2), 1);
    EXPECT_EQ(ReportProgress(Receive, 1, 2), 1);
    EXPECT_EQ(received.size(), 1u);

    LetThrottleWindowPass();
    received.clear();
    EXPECT_EQ(ReportProgress(Receive, 5, 0), 1);
    EXPECT_EQ(ReportProgress(Receive, 1, 2), 1);
    EXPECT_TRUE(received.empty());
}

}  // namespace progress_test
} // namespace vorn
