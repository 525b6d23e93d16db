#include "tools/common/StreamQuery.h"

#include <algorithm>

#include "core/Connect.h"
#include "core/FailureText.h"
#include "core/Socket.h"

namespace lp {
namespace {

void ReadToEnd(Socket& socket, std::size_t maxBytes, StreamReply& reply, const CancelToken& cancel) {
    char chunk[4096];
    ShownTextStream shown;
    for (;;) {
        std::size_t received = 0;
        const IoStatus status = socket.Receive(chunk, sizeof chunk, received, cancel);
        if (status != IoStatus::Ok) {
            reply.cancelled = status == IoStatus::Cancelled;
            break;
        }
        const std::size_t room = maxBytes - reply.text.size();
        const std::string_view piece(chunk, std::min(received, room));
        reply.text += piece;
        reply.shown += shown.Push(piece);
        if (received >= room) {
            reply.cut = true;
            break;
        }
    }
    reply.shown += shown.Finish();
}

}  // namespace

std::string ShownTextStream::Push(std::string_view bytes) {
    std::string lines;
    lines.reserve(bytes.size() + bytes.size() / 16);
    for (const char c : bytes) {
        if (c == '\n' && !m_afterCr) {
            lines += '\r';
        }
        m_afterCr = c == '\r';
        lines += c;
    }
    return m_safe.Push(lines);
}

std::string ShownTextStream::Finish() {
    m_afterCr = false;
    return m_safe.Finish();
}

StreamReply RunStreamQuery(const StreamQuery& query, const CancelToken& cancel) {
    StreamReply reply;
    Connection connection = ConnectTo(query.target, query.port, cancel, false, query.family);
    if (connection.outcome != ConnectOutcome::Connected) {
        reply.cancelled = connection.outcome == ConnectOutcome::Cancelled;
        reply.failure = connection.failure;
        return reply;
    }
    Socket& socket = connection.socket;
    reply.connected = true;
    const IoStatus sent = socket.SendAll(query.request, cancel);
    if (sent != IoStatus::Ok) {
        reply.cancelled = sent == IoStatus::Cancelled;
        reply.failure = IoFailureText(sent, socket, {});
        return reply;
    }
    reply.sent = true;
    ReadToEnd(socket, query.maxBytes, reply, cancel);
    return reply;
}

std::string StreamReplyText(const StreamReply& reply, std::string_view what) {
    std::string text = reply.shown;
    if (reply.cut) {
        text += "\r\n[The " + std::string(what) + " was cut after " + std::to_string(reply.text.size()) +
                " bytes.]";
    }
    return text;
}

}  // namespace lp
