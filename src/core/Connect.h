#pragma once

#include <cstdint>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/Socket.h"

namespace lp {

enum class ConnectOutcome { Connected, Cancelled, Failed };

struct Connection {
    ConnectOutcome outcome = ConnectOutcome::Failed;
    Socket socket;        // open and connected when outcome is Connected
    IpAddress address;    // the address connected to (or tried); set once the lookup found one
    std::string failure;  // why a Failed one failed (core/FailureText.h)
};

// Looks the target's name up unless it is an address (an empty target means "localhost") and connects a
// stream (or, with udp, a datagram) socket of the address's family to it; a Stop ends either step at once.
// The name's address is taken by family (LookupAddress). A name that cannot be resolved fails like a
// refused connect: the tools report both as "Unable to connect to".
[[nodiscard]] Connection ConnectTo(const Target& target, std::uint16_t port, const CancelToken& cancel,
                                   bool udp = false, FamilyPreference family = FamilyPreference::Any);

}  // namespace lp
