#!/usr/bin/env bash
# Active Connections beside ss: 10,000 established TCP connections on the loopback of a namespace of its
# own (two processes, one holding the client ends and one the accepted ends, as one process may not hold
# 20,000 descriptors), then one poll of `linkprober-cli connections --tcp` and one `ss -tan` in that
# namespace, each run several times as whole processes; the medians and their ratio are printed.
# Needs root (ip netns).
# Usage: tests/bench/connections_vs_ss.sh [build dir] [connections] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-10000}
runs=${3:-7}
ns=lpbench-conn-$$
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$ns"
ip -n "$ns" link set lo up
ip netns exec "$ns" sysctl -qw net.ipv4.ip_local_port_range="20000 60999"

cat >"$work/server.py" <<'PY'
import socket, sys, time
count = int(sys.argv[1])
listener = socket.socket()
listener.bind(("127.0.0.1", 15000))
listener.listen(4096)
open(sys.argv[2], "w").close()
accepted = [listener.accept()[0] for _ in range(count)]
open(sys.argv[3], "w").close()
time.sleep(3600)
PY
cat >"$work/client.py" <<'PY'
import socket, sys, time
count = int(sys.argv[1])
clients = []
for _ in range(count):
    s = socket.socket()
    s.connect(("127.0.0.1", 15000))
    clients.append(s)
time.sleep(3600)
PY
limit=$((count + 100))
ip netns exec "$ns" bash -c "ulimit -n $limit; exec /usr/bin/python3 $work/server.py $count $work/listening $work/accepted" &
pids+=("$!")
for _ in $(seq 100); do [ -e "$work/listening" ] && break; sleep 0.05; done
ip netns exec "$ns" bash -c "ulimit -n $limit; exec /usr/bin/python3 $work/client.py $count" &
pids+=("$!")
for _ in $(seq 600); do [ -e "$work/accepted" ] && break; sleep 0.1; done
[ -e "$work/accepted" ] || { echo "the connections did not come up" >&2; exit 1; }

# Median wall time in milliseconds of a command run inside the namespace, output discarded.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        ip netns exec "$ns" "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] / 1000}'
}

rows_ss=$(ip netns exec "$ns" ss -tan | grep -c ESTAB || true)
rows_lp=$(ip netns exec "$ns" "$build/bin/linkprober-cli" connections --tcp | grep -c ESTABLISHED || true)
ss_ms=$(median_ms ss -tan)
lp_ms=$(median_ms "$build/bin/linkprober-cli" connections --tcp)
echo "established sockets: ss $rows_ss, linkprober-cli $rows_lp"
echo "ss -tan:                          $ss_ms ms (median of $runs)"
echo "linkprober-cli connections --tcp: $lp_ms ms (median of $runs)"
awk -v a="$lp_ms" -v b="$ss_ms" 'BEGIN {printf "ratio: %.2f (goal at most 1.5)\n", a / b}'
