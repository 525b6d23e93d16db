#include "tools/common/StreamQuery.h"

#include <algorithm>

#include "core/Connect.h"
#include "core/Socket.h"
#include "core/Text.h"

namespace lp {
namespace {

void ReadToEnd(Socket& socket, std::size_t maxBytes, StreamReply& reply, const CancelToken& cancel) {
    char chunk[4096];
    for (;;) {
        std::size_t received = 0;
        const IoStatus status = socket.Receive(chunk, sizeof chunk, received, cancel);
        if (status != IoStatus::Ok) {
            reply.cancelled = status == IoStatus::Cancelled;
            return;
        }
        const std::size_t room = maxBytes - reply.text.size();
        reply.text.append(chunk, std::min(received, room));
        if (received >= room) {
            reply.cut = true;
            return;
        }
    }
}

}  // namespace

StreamReply RunStreamQuery(const StreamQuery& query, const CancelToken& cancel) {
    StreamReply reply;
    Connection connection = ConnectTo(query.target, query.port, cancel);
    if (connection.outcome != ConnectOutcome::Connected) {
        reply.cancelled = connection.outcome == ConnectOutcome::Cancelled;
        return reply;
    }
    Socket& socket = connection.socket;
    reply.connected = true;
    const IoStatus sent = socket.SendAll(query.request, cancel);
    if (sent != IoStatus::Ok) {
        reply.cancelled = sent == IoStatus::Cancelled;
        return reply;
    }
    reply.sent = true;
    ReadToEnd(socket, query.maxBytes, reply, cancel);
    return reply;
}

std::string StreamReplyText(const StreamReply& reply, std::string_view what) {
    std::string text = ToCrLf(reply.text);
    if (reply.cut) {
        text += "\r\n[The " + std::string(what) + " was cut after " + std::to_string(reply.text.size()) +
                " bytes.]";
    }
    return text;
}

}  // namespace lp
