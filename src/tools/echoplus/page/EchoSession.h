#pragma once

#include <QObject>
#include <QString>
#include <string_view>

#include "core/SafeText.h"
#include "tools/echoplus/engine/EchoChannel.h"
#include "tools/echoplus/engine/LetterGenerator.h"
#include "tools/echoplus/engine/ReceivedFormat.h"
#include "tools/echoplus/engine/TypingEncoder.h"

class QSocketNotifier;
class QTimer;

// A connected Echo Plus session on the user-interface thread: the socket is watched by the event loop,
// typed and generated characters go out by the mode's rule, and what comes back is handed on as text.
class CEchoSession final : public QObject {
    Q_OBJECT
public:
    struct Mode {
        lp::echoplus::SendMode send = lp::echoplus::SendMode::OnEnter;
        bool crlf = false;
        bool hex = false;
    };

    CEchoSession(lp::echoplus::EchoChannel channel, const Mode& mode, QObject* parent = nullptr);
    ~CEchoSession() override;

    // Starts the letter generator; enterEvery 0 generates no Enter.
    void StartGenerator(int enterEvery);
    // One typed character (octets; TypingEncoder::kEnter for Enter) with its repeat count.
    void Type(std::string_view character, int repeat = 1);
    // Ends the session for good: waits for the generator to end, then closes the socket. Nothing is
    // signalled afterwards.
    void Stop();

signals:
    // What came back, as the "Recieved:" field shows it, with "\n" line ends.
    void received(const QString& text);
    // Letters the generator typed, for the "Send:" field (Enter as a line feed).
    void generated(const QString& text);
    // The server closed the connection, refused the datagrams, or the socket failed.
    void ended(lp::echoplus::ChannelStatus status);

private:
    void OnReadable();
    void OnWritable();
    void DrainGenerator();
    // False once the session has ended.
    bool Check(lp::echoplus::ChannelStatus status);
    void WatchWrites();

    lp::echoplus::EchoChannel m_channel;
    lp::echoplus::TypingEncoder m_encoder;
    bool m_hex;
    bool m_stopped = false;
    lp::SafeTextStream m_safeText;
    QSocketNotifier* m_readable;
    QSocketNotifier* m_writable;
    QTimer* m_generatorTick;
    lp::echoplus::LetterGenerator m_generator;  // last: stopped first when the session goes
};
