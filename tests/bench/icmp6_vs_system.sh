#!/usr/bin/env bash
# Ping and Trace Route over IPv6 beside iputils `ping -6` and `traceroute -6 -I`, on the same namespace
# path: a client 2001:db8:1::2, a router, a far host 2001:db8:2::2 two hops away, and a host behind the same
# router whose echo replies a small responder sends 20 ms late (2001:db8:3::2). Reports the median round
# trip each ping prints and the median wall time of a whole trace, ours over the peer's, runs taken in turn.
# Needs root (namespaces), iputils-ping and traceroute (scripts/install-deps.sh).
# Usage: tests/bench/icmp6_vs_system.sh [build/bin/linkprober-cli] [requests] [traces]
set -euo pipefail
cli=$(realpath "${1:-build/bin/linkprober-cli}")
count=${2:-100}
traces=${3:-9}

if ((EUID != 0)); then
    echo "icmp6_vs_system: needs root for network namespaces" >&2
    exit 1
fi
for tool in ping traceroute; do
    command -v "$tool" >/dev/null || { echo "icmp6_vs_system: $tool is missing" >&2; exit 1; }
done

tag="lpb6$$"
client="$tag-c" router="$tag-r" far="$tag-f" slow="$tag-s"
work=$(mktemp -d)
cleanup() {
    [[ -n ${responder:-} ]] && kill "$responder" 2>/dev/null
    for ns in "$client" "$router" "$far" "$slow"; do ip netns delete "$ns" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
for ns in "$client" "$router" "$far" "$slow"; do
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip netns exec "$ns" sysctl -q -w net.ipv4.ping_group_range="0 2147483647" \
        net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0 net.ipv6.icmp.ratelimit=0
done
ip link add c0 netns "$client" type veth peer name r0 netns "$router"
ip link add r1 netns "$router" type veth peer name f0 netns "$far"
ip link add r2 netns "$router" type veth peer name s0 netns "$slow"
ip -n "$client" address add 2001:db8:1::2/64 dev c0 nodad
ip -n "$router" address add 2001:db8:1::1/64 dev r0 nodad
ip -n "$router" address add 2001:db8:2::1/64 dev r1 nodad
ip -n "$far" address add 2001:db8:2::2/64 dev f0 nodad
ip -n "$router" address add 2001:db8:3::1/64 dev r2 nodad
ip -n "$slow" address add 2001:db8:3::2/64 dev s0 nodad
for pair in "$client c0" "$router r0" "$router r1" "$far f0" "$router r2" "$slow s0"; do
    set -- $pair
    ip -n "$1" link set "$2" up
done
ip -n "$client" -6 route add default via 2001:db8:1::1
ip -n "$far" -6 route add default via 2001:db8:2::1
ip -n "$slow" -6 route add default via 2001:db8:3::1
ip netns exec "$router" sysctl -q -w net.ipv6.conf.all.forwarding=1
# The slow host's kernel stays silent; this responder answers each request 20 ms after it came (the kernel
# fills in the ICMPv6 checksum of a raw ICMPv6 socket).
ip netns exec "$slow" sysctl -q -w net.ipv6.icmp.echo_ignore_all=1
ip netns exec "$slow" /usr/bin/python3 -c '
import socket, time
s = socket.socket(socket.AF_INET6, socket.SOCK_RAW, socket.IPPROTO_ICMPV6)
while True:
    packet, peer = s.recvfrom(65536)
    if len(packet) < 8 or packet[0] != 128:
        continue
    reply = bytes([129, 0, 0, 0]) + packet[4:]
    time.sleep(0.020)
    s.sendto(reply, peer)
' &
responder=$!
in_client() { ip netns exec "$client" "$@"; }
for target in 2001:db8:2::2 2001:db8:3::2; do
    in_client ping -6 -c 3 -i 0.2 -W 2 "$target" >/dev/null  # neighbours found before measuring
done

median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
now_ms() { date +%s%N | awk '{printf "%.3f", $1 / 1e6}'; }

ping_rtt() {
    local target=$1 label=$2 interval=$3
    in_client "$cli" ping -6 --count "$count" --delay 1 --timeout 1000 --format csv "$target" |
        /usr/bin/python3 -c 'import csv, sys
for row in csv.DictReader(sys.stdin):
    if row["replied"] == "true":
        print(row["time_ms"])' >"$work/cli"
    in_client ping -6 -n -c "$count" -i "$interval" -W 1 "$target" | sed -n 's/.* time=\([0-9.]*\) ms/\1/p' >"$work/ping"
    echo "$label ($target), $count requests each:"
    echo "  linkprober-cli ping -6: median $(median <"$work/cli") ms (whole ms, as the page shows), replies $(wc -l <"$work/cli")"
    echo "  ping -6:                median $(median <"$work/ping") ms, replies $(wc -l <"$work/ping")"
}

ping_rtt 2001:db8:2::2 "two hops through a namespace router" 0.002
ping_rtt 2001:db8:3::2 "a host that answers 20 ms late" 0.025

# Whole traces, ours and the peer's in turn, so that a drift of the machine's speed touches both.
: >"$work/ours"
: >"$work/peer"
: >"$work/ratio"
for ((i = 0; i < traces; i++)); do
    start=$(now_ms)
    in_client "$cli" traceroute -6 --timeout 1000 2001:db8:2::2 >"$work/trace-cli"
    middle=$(now_ms)
    in_client traceroute -6 -I -n -q 1 -w 1 2001:db8:2::2 >"$work/trace-peer"
    end=$(now_ms)
    awk -v s="$start" -v m="$middle" 'BEGIN {print m - s}' >>"$work/ours"
    awk -v m="$middle" -v e="$end" 'BEGIN {print e - m}' >>"$work/peer"
    awk -v s="$start" -v m="$middle" -v e="$end" 'BEGIN {printf "%.3f\n", (m - s) / (e - m)}' >>"$work/ratio"
done
grep -q "2001:db8:2::2" "$work/trace-cli" || { echo "icmp6_vs_system: our trace did not reach the host" >&2; cat "$work/trace-cli" >&2; exit 1; }
echo "trace to 2001:db8:2::2 (two hops), $traces runs each, taken in turn:"
echo "  linkprober-cli traceroute -6: median $(median <"$work/ours") ms"
echo "  traceroute -6 -I -q 1:        median $(median <"$work/peer") ms"
echo "  median ratio (ours / peer):    $(median <"$work/ratio")"
