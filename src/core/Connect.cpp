#include "core/Connect.h"

#include "core/FailureText.h"
#include "core/HostLookup.h"

namespace lp {

Connection ConnectTo(const Target& target, std::uint16_t port, const CancelToken& cancel, bool udp) {
    Connection connection;
    const AddressLookup lookup = LookupIPv4(target.text.empty() ? Target::From("localhost") : target, cancel);
    if (lookup.status != LookupStatus::Ok) {
        connection.outcome =
            lookup.status == LookupStatus::Cancelled ? ConnectOutcome::Cancelled : ConnectOutcome::Failed;
        connection.failure = LookupFailureText(lookup.status);
        return connection;
    }
    connection.socket = udp ? Socket::Udp() : Socket::Tcp();
    const IoStatus status = connection.socket.Connect(lookup.address, port, cancel);
    if (status == IoStatus::Ok) {
        connection.outcome = ConnectOutcome::Connected;
    } else {
        connection.outcome =
            status == IoStatus::Cancelled ? ConnectOutcome::Cancelled : ConnectOutcome::Failed;
        connection.failure = IoFailureText(status, connection.socket, {});
        connection.socket.Close();
    }
    return connection;
}

}  // namespace lp
