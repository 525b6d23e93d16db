#include "core/ReplyBound.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lp {
namespace {

using namespace std::chrono_literals;

TEST(ReplyBound, ALineIsTakenOnlyWithinTheBounds) {
    ReplyLimits limits;
    limits.lines = 3;
    limits.bytes = 10;
    limits.lineBytes = 6;
    ReplyBound bound(limits);
    bound.Begin();
    EXPECT_EQ(bound.Take(7), ReplyCut::LongLine);
    EXPECT_EQ(bound.Take(6), ReplyCut::None);
    EXPECT_EQ(bound.Further(), ReplyCut::None);
    EXPECT_EQ(bound.Take(5), ReplyCut::Bytes) << "6 + 5 bytes pass the reply's 10";
    EXPECT_EQ(bound.Take(2), ReplyCut::None);
    EXPECT_EQ(bound.Take(2), ReplyCut::None);
    EXPECT_EQ(bound.Lines(), 3U);
    EXPECT_EQ(bound.Bytes(), 10U);
    EXPECT_EQ(bound.Further(), ReplyCut::Lines);

    bound.Begin();
    EXPECT_EQ(bound.Lines(), 0U) << "a new reply starts with nothing taken";
    EXPECT_EQ(bound.Take(6), ReplyCut::None);
    EXPECT_EQ(bound.Take(4), ReplyCut::None);
    EXPECT_EQ(bound.Further(), ReplyCut::Bytes);
}

// The deadline is made once, when the reply begins: what is taken afterwards never moves it.
TEST(ReplyBound, TheTimeRunsFromTheStartOfTheReply) {
    ReplyLimits limits;
    limits.time = 200ms;
    ReplyBound bound(limits);
    EXPECT_TRUE(bound.Until().IsNever()) << "no reply begun yet";
    bound.Begin();
    const Deadline until = bound.Until();
    EXPECT_FALSE(until.IsNever());
    ASSERT_EQ(bound.Take(1), ReplyCut::None);
    EXPECT_FALSE(until.Before(bound.Until()) || bound.Until().Before(until));
    const auto later = Deadline::Clock::now() + 250ms;
    EXPECT_EQ(bound.Further(later), ReplyCut::Time);
}

TEST(ReplyBound, TheNoteNamesTheBound) {
    ReplyLimits limits;
    limits.time = 1500ms;
    EXPECT_EQ(ReplyCutNote(ReplyCut::None, limits), "");
    EXPECT_EQ(ReplyCutNote(ReplyCut::Lines, limits), "[The reply was cut after 100 lines.]\r\n");
    EXPECT_EQ(ReplyCutNote(ReplyCut::Bytes, limits), "[The reply was cut at 65536 bytes.]\r\n");
    EXPECT_EQ(ReplyCutNote(ReplyCut::LongLine, limits),
              "[The reply was cut at a line longer than 4096 bytes.]\r\n");
    EXPECT_EQ(ReplyCutNote(ReplyCut::Time, limits), "[The reply was not complete after 1500 ms.]\r\n");
    EXPECT_EQ(ReplyCutNote(ReplyCut::Time, kReplyLimits), "[The reply was not complete after 300 s.]\r\n");
    EXPECT_EQ(ReplyCutNote(ReplyCut::Closed, limits),
              "[The reply was cut: the server closed the connection.]\r\n");
}

}  // namespace
}  // namespace lp
