#!/usr/bin/env bash
# Trace Route beside the system's traceroute -I and tracepath on one path of network namespaces:
#   client 192.0.2.2 - r1 - r2 - r3 (silent) - r4 - 203.0.113.2
# Prints the hops each found and the median wall time of N runs (default 5). Needs root, iproute2, and
# traceroute and iputils-tracepath (scripts/install-deps.sh).
# Usage: tests/bench/traceroute_vs_system.sh [build/bin/linkprober-cli] [runs]
set -euo pipefail
cli=$(readlink -f "${1:-build/bin/linkprober-cli}")
runs=${2:-5}
timeout_ms=${TIMEOUT_MS:-500}
tag=lpbench$$
names=(client r1 r2 r3 r4 dest)

cleanup() { for n in "${names[@]}"; do ip netns delete "$tag-$n" 2>/dev/null || true; done; }
trap cleanup EXIT
inns() { local n=$1; shift; ip netns exec "$tag-$n" "$@"; }
for n in "${names[@]}"; do
    ip netns add "$tag-$n"
    ip -n "$tag-$n" link set lo up
    inns "$n" sysctl -q -w net.ipv4.ping_group_range="0 2147483647" net.ipv4.icmp_ratelimit=0 \
        net.ipv4.icmp_msgs_per_sec=100000 net.ipv4.icmp_msgs_burst=10000 net.ipv4.ip_forward=1
done
link() {  # link NS_A DEV_A ADDR_A NS_B DEV_B ADDR_B
    ip link add "$2" netns "$tag-$1" type veth peer name "$5" netns "$tag-$4"
    ip -n "$tag-$1" addr add "$3" dev "$2"; ip -n "$tag-$1" link set "$2" up
    ip -n "$tag-$4" addr add "$6" dev "$5"; ip -n "$tag-$4" link set "$5" up
}
link client c0 192.0.2.2/24 r1 a0 192.0.2.1/24
link r1 a1 198.51.100.1/26 r2 b0 198.51.100.2/26
link r2 b1 198.51.100.65/26 r3 c0 198.51.100.66/26
link r3 c1 198.51.100.129/26 r4 d0 198.51.100.130/26
link r4 d1 203.0.113.1/26 dest e0 203.0.113.2/26
ip -n "$tag-client" route add default via 192.0.2.1
ip -n "$tag-r1" route add default via 198.51.100.2
ip -n "$tag-r2" route add 192.0.2.0/24 via 198.51.100.1
ip -n "$tag-r2" route add 203.0.113.0/26 via 198.51.100.66
ip -n "$tag-r3" route add 203.0.113.0/26 via 198.51.100.130
ip -n "$tag-r3" route add default via 198.51.100.65 table 100   # only what r3 forwards finds the way back
ip -n "$tag-r3" rule add iif c1 lookup 100
ip -n "$tag-r4" route add default via 198.51.100.129
ip -n "$tag-dest" route add default via 203.0.113.1

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
wait_s=$(awk "BEGIN {print $timeout_ms / 1000}")

declare -A times
declare -A hops
run() {  # run NAME COMMAND... ; the hop column is extracted by the caller's filter
    local name=$1; shift
    local t=()
    for _ in $(seq "$runs"); do
        local start; start=$(date +%s%N)
        "$@" >"/tmp/$tag-$name.out" 2>&1 || true
        t+=("$(ms "$start")")
    done
    times[$name]=$(median "${t[@]}")
}
run linkprober inns client "$cli" traceroute --timeout "$timeout_ms" 203.0.113.2
run traceroute inns client traceroute -I -n -q 1 -N 1 -w "$wait_s" -m 10 203.0.113.2
run traceroute-parallel inns client traceroute -I -n -q 1 -w "$wait_s" -m 10 203.0.113.2
run tracepath inns client tracepath -n -m 10 203.0.113.2

hops[linkprober]=$(awk -F'\t' '/^ [0-9]+ \t/ {print ($2 == "" ? "*" : $2)}' "/tmp/$tag-linkprober.out" | paste -sd' ')
for n in traceroute traceroute-parallel; do
    hops[$n]=$(awk '/^ *[0-9]+ / {print $2}' "/tmp/$tag-$n.out" | paste -sd' ')
done
hops[tracepath]=$(awk '/^ *[0-9]+:/ {sub(":", "", $1); if (!seen[$1]++) print $2}' "/tmp/$tag-tracepath.out" \
    | sed 's/no/*/' | paste -sd' ')
rm -f /tmp/"$tag"-*.out

echo "path: 192.0.2.1 198.51.100.2 (r3 silent) 198.51.100.130 203.0.113.2; time-out ${timeout_ms} ms; $runs runs"
printf '%-22s %10s   %s\n' tool "median ms" hops
for n in linkprober traceroute traceroute-parallel tracepath; do
    printf '%-22s %10s   %s\n' "$n" "${times[$n]}" "${hops[$n]}"
done
