#!/usr/bin/env bash
# Ping Scan beside a loop of `ping -c1 -W` and beside fping over a /24 of namespace hosts, a few present and
# most absent, behind a router: client 192.0.2.2 - 192.0.2.1 router 203.0.113.1 - LAN 203.0.113.0/24
# with hosts at .10 .20 .30 .40 .50. Prints the wall time and the addresses each found answering.
# Needs root, iproute2, iputils-ping and fping (scripts/install-deps.sh).
# linkprober-cli runs with its default Parallel (32 requests waiting at once).
# Usage: tests/bench/pingscan_vs_ping.sh [build/bin/linkprober-cli]   (TIMEOUT_MS, default 200)
set -euo pipefail
cli=$(readlink -f "${1:-build/bin/linkprober-cli}")
timeout_ms=${TIMEOUT_MS:-200}
tag=lpscan$$
names=(client router lan)

cleanup() { for n in "${names[@]}"; do ip netns delete "$tag-$n" 2>/dev/null || true; done; rm -f /tmp/"$tag".*; }
trap cleanup EXIT
inns() { local n=$1; shift; ip netns exec "$tag-$n" "$@"; }
for n in "${names[@]}"; do
    ip netns add "$tag-$n"
    ip -n "$tag-$n" link set lo up
    inns "$n" sysctl -q -w net.ipv4.ping_group_range="0 2147483647" net.ipv4.icmp_ratelimit=0 \
        net.ipv4.icmp_msgs_per_sec=100000 net.ipv4.icmp_msgs_burst=10000 net.ipv4.ip_forward=1
done
ip link add c0 netns "$tag-client" type veth peer name r0 netns "$tag-router"
ip link add r1 netns "$tag-router" type veth peer name l0 netns "$tag-lan"
ip -n "$tag-client" addr add 192.0.2.2/24 dev c0
ip -n "$tag-router" addr add 192.0.2.1/24 dev r0
ip -n "$tag-router" addr add 203.0.113.1/24 dev r1
for host in 10 20 30 40 50; do ip -n "$tag-lan" addr add "203.0.113.$host/24" dev l0; done
for dev in client:c0 router:r0 router:r1 lan:l0; do ip -n "$tag-${dev%%:*}" link set "${dev#*:}" up; done
ip -n "$tag-client" route add default via 192.0.2.1
ip -n "$tag-lan" route add default via 203.0.113.1

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
wait_s=$(awk "BEGIN {print $timeout_ms / 1000}")

start=$(date +%s%N)
inns client "$cli" pingscan --timeout "$timeout_ms" --delay 0 203.0.113.1 203.0.113.254 >"/tmp/$tag.lp" || true
lp_ms=$(ms "$start")
lp_found=$(awk -F'\t' '/^ [0-9]+ \t/ && $4 != "No Reply" && $5 == $2 {print $2}' "/tmp/$tag.lp" | paste -sd' ')

start=$(date +%s%N)
for i in $(seq 1 254); do
    if inns client ping -n -q -c 1 -W "$wait_s" "203.0.113.$i" >/dev/null 2>&1; then echo "203.0.113.$i"; fi
done >"/tmp/$tag.ping"
ping_ms=$(ms "$start")

fping_ms=-
fping_found=-
if command -v fping >/dev/null; then
    start=$(date +%s%N)
    inns client fping -a -q -r 0 -t "$timeout_ms" -g 203.0.113.1 203.0.113.254 >"/tmp/$tag.fping" 2>/dev/null || true
    fping_ms=$(ms "$start")
    fping_found=$(paste -sd' ' "/tmp/$tag.fping")
fi

echo "254 addresses, 6 present (router .1, hosts .10 .20 .30 .40 .50); time-out ${timeout_ms} ms, no delay"
printf '%-34s %9s   %s\n' tool "wall ms" "answering"
printf '%-34s %9s   %s\n' "linkprober-cli pingscan" "$lp_ms" "$lp_found"
printf '%-34s %9s   %s\n' "ping -c1 -W per address (a loop)" "$ping_ms" "$(paste -sd' ' "/tmp/$tag.ping")"
printf '%-34s %9s   %s\n' "fping -g (requests in parallel)" "$fping_ms" "$fping_found"
