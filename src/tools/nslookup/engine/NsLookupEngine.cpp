#include "tools/nslookup/engine/NsLookupEngine.h"

#include "core/MessageFormat.h"
#include "core/Messages.h"

#include "dns/DnsFormat.h"
#include "tools/nslookup/engine/NsLookupOutcome.h"
#include "tools/nslookup/engine/NsLookupReport.h"
#include "tools/nslookup/engine/SearchTypes.h"

namespace lp::nslookup {
namespace {

Result SystemLookup(const Target& address, FamilyPreference family, const CancelToken& cancel) {
    const HostEntryLookup entry = LookupHostEntry(address, cancel, family);
    if (cancel.IsCancelled() || entry.status == LookupStatus::Cancelled) {
        return {Outcome::Cancelled, {}, kStopped};
    }
    if (entry.status != LookupStatus::Ok) {
        return {Outcome::NotResolved, {}, FormatMessage(msg::kUnableToResolveAddress, {address.text})};
    }
    return {Outcome::Done, HostEntryText(entry), DescribeHostLookup(entry.addresses.size())};
}

// An address asks for its reverse name (DnsQuery.h). Target holds IPv4 only while the tools speak IPv4, so
// an IPv6 address is taken here, where it only names its ip6.arpa name.
Target QueryName(const Target& address) {
    Target name = address;
    if (!name.address) {
        name.address = IpAddress::ParseV6(name.text);
    }
    return name;
}

Result DnsLookup(const Options& options, std::uint16_t qtype, CDnsResolver& resolver,
                 const CancelToken& cancel) {
    // A server that cannot be resolved fails the run: asking another server instead would show its answer
    // as if it came from the one named in the report.
    if (!resolver.SetServer(options.server, cancel, options.family)) {
        const bool cancelled = cancel.IsCancelled();
        return {cancelled ? Outcome::Cancelled : Outcome::QueryFailed, FormatReply(nullptr, options.verbose),
                cancelled ? kStopped : DescribeMissingServer(options.server.text)};
    }
    const bool asked = resolver.Query(QueryName(options.address), qtype, cancel);
    Result result{Outcome::Done, FormatReply(resolver, options.verbose), DescribeQuery(resolver, qtype)};
    if (!asked) {
        result.outcome = cancel.IsCancelled() ? Outcome::Cancelled : Outcome::QueryFailed;
        // Part of a zone transfer came: the records are shown, and why the rest did not.
        if (!resolver.Replies().empty()) {
            result.text += "\r\n" + result.status + "\r\n";
        }
    } else if (!HoldsAnswer(resolver)) {
        result.outcome = Outcome::NoAnswer;
    }
    return result;
}

}  // namespace

Result Lookup(const Options& options, CDnsResolver& resolver, const CancelToken& cancel) {
    const SearchType* type = SearchTypeAt(options.searchType);
    if (type == nullptr || options.searchType == kSystemLookup) {
        return SystemLookup(options.address, options.family, cancel);
    }
    return DnsLookup(options, type->qtype, resolver, cancel);
}

std::vector<std::string> DefaultServers(const CDnsResolver& resolver) {
    if (!resolver.ConfiguredServers().empty()) {
        return resolver.ConfiguredServers();
    }
    // a.root-servers.net by its address, then four more root servers by name.
    return {"198.41.0.4", "b.root-servers.net", "c.root-servers.net", "d.root-servers.net",
            "e.root-servers.net"};
}

}  // namespace lp::nslookup
