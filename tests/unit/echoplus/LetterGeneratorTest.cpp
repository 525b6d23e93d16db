// The letter generator: its sequence, and its thread, which hands letters over without ever waiting
// for the taker, so that Stop never deadlocks with it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/StopTiming.h"
#include "tools/echoplus/engine/LetterGenerator.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lp::echoplus::LetterGenerator;
using lp::echoplus::LetterSequence;

std::string Take(LetterSequence& sequence, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += sequence.Next();
    }
    return out;
}

std::string AlphabetAndBetween() {
    std::string letters;
    for (char c = 'A'; c <= 'z'; ++c) {
        letters += c;
    }
    return letters;
}

TEST(LetterSequence, RunsFromAToLowerZAndStartsAgain) {
    LetterSequence sequence;
    const std::string round = AlphabetAndBetween();
    ASSERT_EQ(round.size(), 58u);
    EXPECT_EQ(round.substr(24, 10), "YZ[\\]^_`ab");
    EXPECT_EQ(Take(sequence, 60), round + "AB");
}

TEST(LetterSequence, EnterAfterEveryNLettersAndEachLineStartsAtA) {
    LetterSequence three(3);
    EXPECT_EQ(Take(three, 12), "ABC\rABC\rABC\r");
    LetterSequence one(1);
    EXPECT_EQ(Take(one, 4), "A\rA\r");
    LetterSequence long_lines(60);
    EXPECT_EQ(Take(long_lines, 63), AlphabetAndBetween() + "AB\rAB");
}

TEST(LetterGenerator, HandsOverTheSequenceInOrderAcrossTakes) {
    LetterGenerator generator;
    generator.Start(5);
    std::string letters;
    const auto deadline = Clock::now() + 5s;
    while (letters.size() < 500 && Clock::now() < deadline) {
        const std::string taken = generator.Take();
        EXPECT_LE(taken.size(), LetterGenerator::kFeedLetters);
        letters += taken;
        std::this_thread::yield();
    }
    generator.Stop();
    ASSERT_GE(letters.size(), 500u);
    LetterSequence expected(5);
    EXPECT_EQ(letters, Take(expected, static_cast<int>(letters.size())));
}

TEST(LetterGenerator, StopEndsAGeneratorThatWaitsForRoomAtOnceEveryTime) {
    for (int round = 0; round < 200; ++round) {
        LetterGenerator generator;
        generator.Start(round % 4);
        if (round % 2 == 0) {
            // Nobody takes: the feed fills and the generator waits for room.
            std::this_thread::sleep_for(1ms);
        }
        const auto start = Clock::now();
        generator.Stop();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_LT(took, lp::test::kStopLatencyBound) << "round " << round;
        EXPECT_FALSE(generator.IsRunning());
    }
}

TEST(LetterGenerator, NeverRunsAheadOfTheTakerByMoreThanItsFeed) {
    LetterGenerator generator;
    generator.Start(0);
    std::this_thread::sleep_for(50ms);  // nobody takes: the generator fills its feed and waits
    const std::string first = generator.Take();
    EXPECT_EQ(first.size(), LetterGenerator::kFeedLetters);
    std::this_thread::sleep_for(20ms);
    const std::string second = generator.Take();
    generator.Stop();
    EXPECT_LE(second.size(), LetterGenerator::kFeedLetters);
    LetterSequence expected;
    EXPECT_EQ(first + second, Take(expected, static_cast<int>(first.size() + second.size())));
}

}  // namespace
