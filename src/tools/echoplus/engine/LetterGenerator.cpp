#include "tools/echoplus/engine/LetterGenerator.h"

#include "tools/echoplus/engine/TypingEncoder.h"

namespace lp::echoplus {

char LetterSequence::Next() {
    if (m_enterEvery > 0 && m_inLine == m_enterEvery) {
        m_inLine = 0;
        m_letter = 'A';
        return TypingEncoder::kEnter;
    }
    const char letter = m_letter;
    m_letter = letter == 'z' ? 'A' : static_cast<char>(letter + 1);
    ++m_inLine;
    return letter;
}

void LetterGenerator::Start(int enterEvery) {
    if (IsRunning()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
        m_feed.clear();
    }
    m_thread = std::thread([this, sequence = LetterSequence(enterEvery)] { Loop(sequence); });
}

void LetterGenerator::Loop(LetterSequence sequence) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_room.wait(lock, [this] { return m_stop || m_feed.size() < kFeedLetters; });
        if (m_stop) {
            return;
        }
        while (m_feed.size() < kFeedLetters) {
            m_feed += sequence.Next();
        }
    }
}

void LetterGenerator::Stop() {
    if (!IsRunning()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    m_thread.join();
}

std::string LetterGenerator::Take() {
    std::string letters;
    {
        std::lock_guard lock(m_mutex);
        letters.swap(m_feed);
    }
    m_room.notify_all();
    return letters;
}

}  // namespace lp::echoplus
