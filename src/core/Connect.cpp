#include "core/Connect.h"

#include "core/FailureText.h"
#include "core/HostLookup.h"

namespace lp {

Connection ConnectTo(const Target& target, std::uint16_t port, const CancelToken& cancel, bool udp,
                     FamilyPreference family) {
    Connection connection;
    const IpLookup lookup =
        LookupAddress(target.text.empty() ? Target::From("localhost") : target, family, cancel);
    if (lookup.status != LookupStatus::Ok) {
        connection.outcome =
            lookup.status == LookupStatus::Cancelled ? ConnectOutcome::Cancelled : ConnectOutcome::Failed;
        connection.failure = LookupFailureText(lookup.status);
        return connection;
    }
    connection.address = lookup.address;
    const IpAddress::Family socketFamily = lookup.address.GetFamily();
    connection.socket = udp ? Socket::Udp(socketFamily) : Socket::Tcp(socketFamily);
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
