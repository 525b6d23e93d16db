#!/usr/bin/env bash
# Round-trip times of `linkprober-cli ping` beside iputils ping, on the same paths: a host two hops away
# in network namespaces (client 192.0.2.2 - router - 198.51.100.2), a host behind the same router whose
# answers a small responder sends 20 ms late (203.0.113.66), and the client's own loopback. Reports
# the median round trip each tool prints, their median difference, and the wall time linkprober-cli takes
# per request when the requests follow each other 1 ms apart.
# Needs root (namespaces) and iputils-ping (scripts/install-deps.sh).
# Usage: tests/bench/ping_vs_iputils.sh [build/bin/linkprober-cli] [requests]
set -euo pipefail
cli=$(realpath "${1:-build/bin/linkprober-cli}")
count=${2:-200}

if ((EUID != 0)); then
    echo "ping_vs_iputils: needs root for network namespaces" >&2
    exit 1
fi
command -v ping >/dev/null || { echo "ping_vs_iputils: iputils ping is missing" >&2; exit 1; }

tag="lpbench$$"
client="$tag-client" router="$tag-router" far="$tag-far" slow="$tag-slow"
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
    ip netns exec "$ns" sysctl -q -w net.ipv4.ping_group_range="0 2147483647" net.ipv4.icmp_ratelimit=0
done
ip link add c0 netns "$client" type veth peer name r0 netns "$router"
ip link add r1 netns "$router" type veth peer name f0 netns "$far"
ip link add r2 netns "$router" type veth peer name s0 netns "$slow"
ip -n "$client" address add 192.0.2.2/24 dev c0
ip -n "$router" address add 192.0.2.1/24 dev r0
ip -n "$router" address add 198.51.100.1/24 dev r1
ip -n "$far" address add 198.51.100.2/24 dev f0
ip -n "$router" address add 203.0.113.65/26 dev r2
ip -n "$slow" address add 203.0.113.66/26 dev s0
for pair in "$client c0" "$router r0" "$router r1" "$far f0" "$router r2" "$slow s0"; do
    set -- $pair
    ip -n "$1" link set "$2" up
done
ip -n "$client" route add default via 192.0.2.1
ip -n "$far" route add default via 198.51.100.1
ip -n "$slow" route add default via 203.0.113.65
# The slow host's kernel stays silent; this responder answers each request 20 ms after it came.
ip netns exec "$slow" sysctl -q -w net.ipv4.icmp_echo_ignore_all=1
ip netns exec "$slow" /usr/bin/python3 -c '
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
def checksum(b):
    total = sum((b[i] << 8) + (b[i + 1] if i + 1 < len(b) else 0) for i in range(0, len(b), 2))
    while total > 0xFFFF:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF
while True:
    packet, peer = s.recvfrom(65536)
    icmp = bytearray(packet[(packet[0] & 15) * 4:])
    if len(icmp) < 8 or icmp[0] != 8:
        continue
    icmp[0] = icmp[2] = icmp[3] = 0
    icmp[2:4] = checksum(icmp).to_bytes(2, "big")
    time.sleep(0.020)
    s.sendto(icmp, peer)
' &
responder=$!
ip netns exec "$router" sysctl -q -w net.ipv4.ip_forward=1
in_client() { ip netns exec "$client" "$@"; }
in_client ping -c 3 -i 0.2 -W 1 198.51.100.2 >/dev/null  # neighbours resolved before measuring

median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
now_ms() { date +%s%N | awk '{printf "%.3f", $1 / 1e6}'; }

# Response Time cells of the report (" %3d ms"): whole milliseconds, cut.
cli_times() { tr -d '\r' | awk -F'\t' '$1 ~ /^ [0-9]+ $/ && $2 != "No Reply" {sub(/ ms$/, "", $4); print $4 + 0}'; }
ping_times() { sed -n 's/.* time=\([0-9.]*\) ms/\1/p'; }

measure() {
    local target=$1 label=$2 interval=$3 start end
    start=$(now_ms)
    in_client "$cli" ping --count "$count" --delay 1 --timeout 1000 "$target" | cli_times >"$work/cli"
    end=$(now_ms)
    in_client ping -n -c "$count" -i "$interval" -W 1 "$target" | ping_times >"$work/ping"
    local cli_median ping_median per_request
    cli_median=$(median <"$work/cli")
    ping_median=$(median <"$work/ping")
    per_request=$(awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN {printf "%.3f", (e - s) / n - 1}')
    echo "$label ($target), $count requests each:"
    echo "  linkprober-cli ping: median $cli_median ms (whole ms, as the page shows), replies $(wc -l <"$work/cli")"
    echo "  iputils ping:        median $ping_median ms, replies $(wc -l <"$work/ping")"
    echo "  median difference (iputils - linkprober-cli): $(awk -v a="$ping_median" -v b="$cli_median" 'BEGIN {printf "%.3f", a - b}') ms"
    echo "  linkprober-cli wall time per request beyond its 1 ms delay (round trip, bookkeeping, start-up" \
         "shared out): $per_request ms"
}

measure 198.51.100.2 "two hops through a namespace router" 0.001
measure 203.0.113.66 "a host that answers 20 ms late" 0.025
measure 127.0.0.1 "the client namespace's loopback" 0.001
