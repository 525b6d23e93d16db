#!/usr/bin/env bash
# Port Scan beside nmap, each run once right after the other on the same namespaces:
#  1. every TCP port of 127.0.0.1 (nmap -sT), on the loopback of a fresh namespace;
#  2. UDP ports 1-1000 of 127.0.0.1 (nmap -sU);
#  3. TCP ports 1-1000 of a namespace host (198.51.100.2) whose firewall drops all but ports 22 and 80,
#     Timeout 1 (nmap -sT -Pn --max-retries 0 --host-timeout 0);
#  4. with portscan_window_stall built: the longest the Port Scan page's event loop stood still during
#     the scan of every port (under Xvfb when present, offscreen otherwise).
# Loopback listeners: TCP 22 (silent), 25 (greets), 80, 3001; UDP 7, 13, 514 answering every datagram.
# Prints the wall times, their ratio and the open ports each found. Needs root, iproute2, nftables, nmap
# and /usr/bin/python3 (scripts/install-deps.sh).
# Usage: tests/bench/portscan_vs_nmap.sh [build/bin/linkprober-cli]   (PARALLEL: --parallel, default 64)
set -euo pipefail
cli=$(readlink -f "${1:-build/bin/linkprober-cli}")
stall=$(dirname "$cli")/portscan_window_stall
parallel=${PARALLEL:-64}
tag=lpport$$
work=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    ip netns delete "$tag-scan" 2>/dev/null || true
    ip netns delete "$tag-far" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
inns() { local n=$1; shift; ip netns exec "$tag-$n" "$@"; }

for n in scan far; do
    ip netns add "$tag-$n"
    ip -n "$tag-$n" link set lo up
done
ip link add s0 netns "$tag-scan" type veth peer name f0 netns "$tag-far"
ip -n "$tag-scan" addr add 198.51.100.1/24 dev s0
ip -n "$tag-far" addr add 198.51.100.2/24 dev f0
ip -n "$tag-scan" link set s0 up
ip -n "$tag-far" link set f0 up
inns far nft -f - <<'NFT'
table inet lp {
    chain input {
        type filter hook input priority 0; policy drop;
        tcp dport { 22, 80 } accept
    }
}
NFT

cat >"$work/listen.py" <<'PY'
import socket, sys, threading
address = sys.argv[1]
def tcp(port, greeting=b""):
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port)); s.listen(128)
    def serve():
        held = []
        while True:
            c, _ = s.accept(); held.append(c)
            if greeting: c.send(greeting)
    threading.Thread(target=serve, daemon=True).start()
def udp(port):
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind((address, port))
    def serve():
        while True:
            _, peer = u.recvfrom(512); u.sendto(b"answer\r\n", peer)
    threading.Thread(target=serve, daemon=True).start()
for listener in sys.argv[2:]:
    kind, port = listener.split(":")
    if kind == "udp": udp(int(port))
    else: tcp(int(port), b"220 bench ready\r\n" if kind == "greet" else b"")
print("ready", flush=True)
threading.Event().wait()
PY
start_listeners() {
    local ns=$1; shift
    inns "$ns" /usr/bin/python3 "$work/listen.py" "$@" >"$work/$ns.ready" &
    pids+=($!)
    for _ in $(seq 100); do grep -q ready "$work/$ns.ready" 2>/dev/null && return; sleep 0.05; done
    echo "listeners in $ns did not start" >&2; exit 1
}
start_listeners scan 127.0.0.1 tcp:22 greet:25 tcp:80 tcp:3001 udp:7 udp:13 udp:514
start_listeners far 198.51.100.2 tcp:22 tcp:80

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
lp_ports() { awk -F'\t' '/^ [0-9.]+ \t/ {gsub(/ /, "", $2); print $2}' "$1" | paste -sd' '; }
nmap_ports() { awk '/^[0-9]+\/(tcp|udp) +open /{split($1, p, "/"); print p[1]}' "$1" | paste -sd' '; }

compare() {
    local what=$1 lp_args=$2 nmap_args=$3
    local start lp_ms nmap_ms
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    inns scan "$cli" portscan --parallel "$parallel" $lp_args >"$work/lp" || true
    lp_ms=$(ms "$start")
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    inns scan nmap $nmap_args >"$work/nmap" 2>&1 || true
    nmap_ms=$(ms "$start")
    echo "$what"
    printf '  %-58s %8s ms   open: %s\n' "linkprober-cli portscan --parallel $parallel $lp_args" "$lp_ms" "$(lp_ports "$work/lp")"
    printf '  %-58s %8s ms   open: %s\n' "nmap $nmap_args" "$nmap_ms" "$(nmap_ports "$work/nmap")"
    printf '  ratio %s\n' "$(awk "BEGIN {printf \"%.2f\", $lp_ms / $nmap_ms}")"
}

compare "1. every TCP port of a namespace loopback" "--ports 1-65535 127.0.0.1" \
    "-n -sT -p1-65535 127.0.0.1"
compare "2. UDP ports 1-1000 of a namespace loopback" "--udp --ports 1-1000 127.0.0.1" \
    "-n -sU -p1-1000 127.0.0.1"
compare "3. TCP ports 1-1000 of a host that drops all but two, Timeout 1" \
    "--timeout 1 --ports 1-1000 198.51.100.2" "-n -sT -Pn --max-retries 0 --host-timeout 0 -p1-1000 198.51.100.2"

if [[ -x "$stall" ]]; then
    echo "4. the Port Scan page's longest event-loop stall, every TCP port of the namespace loopback"
    if command -v Xvfb >/dev/null; then
        Xvfb :96 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        pids+=($!)
        sleep 0.5
        inns scan env DISPLAY=:96 XDG_RUNTIME_DIR="$work" "$stall" "$parallel" 2>/dev/null | sed 's/^/  /'
    else
        inns scan env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$stall" "$parallel" 2>/dev/null | sed 's/^/  /'
    fi
fi
