#include "tools/echoplus/page/EchoSession.h"

#include <QSocketNotifier>
#include <QTimer>

namespace {

// Reads per wake-up: enough to keep up with a fast server, few enough that typing and painting get
// their turn between wake-ups.
constexpr int kReadsPerWake = 64;
// The generated letters are taken this often: up to a feed's worth each time, one write per letter.
constexpr int kGeneratorTickMs = 10;

}  // namespace

CEchoSession::CEchoSession(lp::echoplus::EchoChannel channel, const Mode& mode, QObject* parent)
    : QObject(parent),
      m_channel(std::move(channel)),
      m_encoder(mode.send, mode.crlf),
      m_hex(mode.hex),
      m_readable(new QSocketNotifier(m_channel.Fd(), QSocketNotifier::Read, this)),
      m_writable(new QSocketNotifier(m_channel.Fd(), QSocketNotifier::Write, this)),
      m_generatorTick(new QTimer(this)) {
    m_writable->setEnabled(false);
    m_generatorTick->setInterval(kGeneratorTickMs);
    connect(m_generatorTick, &QTimer::timeout, this, &CEchoSession::DrainGenerator);
    connect(m_readable, &QSocketNotifier::activated, this, &CEchoSession::OnReadable);
    connect(m_writable, &QSocketNotifier::activated, this, &CEchoSession::OnWritable);
}

CEchoSession::~CEchoSession() {
    Stop();
}

void CEchoSession::StartGenerator(int enterEvery) {
    if (m_stopped) {
        return;
    }
    m_generator.Start(enterEvery);
    m_generatorTick->start();
}

void CEchoSession::Stop() {
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    m_generatorTick->stop();
    m_generator.Stop();
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    m_channel.Close();
}

void CEchoSession::Type(std::string_view character, int repeat) {
    if (m_stopped) {
        return;
    }
    for (std::string& write : m_encoder.Type(character, repeat)) {
        if (!Check(m_channel.Send(std::move(write)))) {
            return;
        }
    }
    WatchWrites();
}

void CEchoSession::WatchWrites() {
    if (!m_stopped) {
        m_writable->setEnabled(m_channel.HasQueued());
    }
}

bool CEchoSession::Check(lp::echoplus::ChannelStatus status) {
    if (status == lp::echoplus::ChannelStatus::Ok) {
        return true;
    }
    if (!m_stopped) {
        Stop();
        emit ended(status);
    }
    return false;
}

void CEchoSession::OnReadable() {
    std::string shown;
    lp::echoplus::ChannelStatus status = lp::echoplus::ChannelStatus::Ok;
    bool drained = false;
    for (int i = 0; i < kReadsPerWake && !m_stopped; ++i) {
        std::string data;
        status = m_channel.Read(data);
        if (status != lp::echoplus::ChannelStatus::Ok || data.empty()) {
            drained = true;
            break;
        }
        shown += m_safeText.Push(lp::echoplus::FormatRead(data, m_hex));
    }
    // The stream holds an unfinished line back to read it whole; once the server has paused, what it sent
    // is shown, as a terminal would, rather than waiting for a line end.
    if (drained) {
        shown += status == lp::echoplus::ChannelStatus::Ok ? m_safeText.Flush() : m_safeText.Finish();
    }
    shown = lp::echoplus::TextFieldLines(shown);
    if (!shown.empty()) {
        emit received(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    }
    Check(status);
}

void CEchoSession::OnWritable() {
    if (Check(m_channel.Flush())) {
        WatchWrites();
        DrainGenerator();
    }
}

void CEchoSession::DrainGenerator() {
    // While the socket holds earlier writes back the letters wait in the generator's feed, which in turn
    // holds the generator back.
    if (m_stopped || m_channel.HasQueued()) {
        return;
    }
    const std::string letters = m_generator.Take();
    if (letters.empty()) {
        return;
    }
    QString shown;
    lp::echoplus::ChannelStatus status = lp::echoplus::ChannelStatus::Ok;
    for (const char letter : letters) {
        shown += letter == lp::echoplus::TypingEncoder::kEnter ? QLatin1Char('\n') : QLatin1Char(letter);
        for (std::string& write : m_encoder.Type(std::string_view(&letter, 1))) {
            status = m_channel.Send(std::move(write));
            if (status != lp::echoplus::ChannelStatus::Ok) {
                break;
            }
        }
        if (status != lp::echoplus::ChannelStatus::Ok) {
            break;
        }
    }
    emit generated(shown);
    if (Check(status)) {
        WatchWrites();
    }
}
