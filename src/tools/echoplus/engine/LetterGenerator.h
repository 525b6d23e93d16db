#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace lp::echoplus {

// The generated stream: "A" to "z" (character codes 65 to 122) over and over; with an Enter after every
// enterEvery letters (0: never), the letters start again at "A" after each Enter, so that every line holds
// exactly enterEvery letters.
class LetterSequence final {
public:
    explicit LetterSequence(int enterEvery = 0) : m_enterEvery(enterEvery > 0 ? enterEvery : 0) {}
    // The next letter, or TypingEncoder::kEnter.
    char Next();

private:
    int m_enterEvery;
    int m_inLine = 0;
    char m_letter = 'A';
};

// The letter generator's thread. It hands letters over through a bounded feed that the session takes
// from on its own thread, so the generator never outruns the session and never waits on it: its only wait
// is for room in the feed, which Stop ends at once. Stop therefore never deadlocks with it.
class LetterGenerator final {
public:
    static constexpr std::size_t kFeedLetters = 1024;

    LetterGenerator() = default;
    ~LetterGenerator() { Stop(); }
    LetterGenerator(const LetterGenerator&) = delete;
    LetterGenerator& operator=(const LetterGenerator&) = delete;

    // Starts the thread unless it runs.
    void Start(int enterEvery);
    // Sets the stop flag and waits for the thread to end.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    // The letters made since the last call, at most kFeedLetters; never waits for the generator.
    std::string Take();

private:
    void Loop(LetterSequence sequence);

    std::mutex m_mutex;
    std::condition_variable m_room;
    std::string m_feed;   // guarded by m_mutex
    bool m_stop = false;  // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace lp::echoplus
