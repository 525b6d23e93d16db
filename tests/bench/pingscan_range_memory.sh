#!/usr/bin/env bash
# Peak memory of a Ping Scan of a /16 of silent addresses, from the command line and on the page. The range
# is 127.1.0.0/16 on the loopback of a fresh namespace whose firewall drops every echo request to it, so
# each address waits out its time-out and gets its "No Reply" row: one row per address, the worst case.
# Prints the peak resident set (KiB) of each. Needs root, iproute2 and nftables (scripts/install-deps.sh).
# Usage: tests/bench/pingscan_range_memory.sh [build-ci/bin]   (TIMEOUT_MS, default 100; PARALLEL, 256)
set -euo pipefail
bin=$(readlink -f "${1:-build-ci/bin}")
timeout_ms=${TIMEOUT_MS:-100}
parallel=${PARALLEL:-256}
ns=lpmem$$

cleanup() { ip netns delete "$ns" 2>/dev/null || true; }
trap cleanup EXIT
ip netns add "$ns"
ip -n "$ns" link set lo up
ip netns exec "$ns" sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
ip netns exec "$ns" nft -f - <<'NFT'
table ip silent {
    chain in {
        type filter hook input priority 0;
        ip daddr 127.1.0.0/16 icmp type echo-request drop
    }
}
NFT

inns() { ip netns exec "$ns" "$@"; }
echo "Ping Scan of 127.1.0.0 - 127.1.255.255 (65536 silent addresses), time-out ${timeout_ms} ms, no delay, parallel ${parallel}"
start=$(date +%s%N)
cli_kib=$(inns /usr/bin/time -f '%M' "$bin/linkprober-cli" pingscan --timeout "$timeout_ms" --delay 0 \
    --parallel "$parallel" 127.1.0.0 127.1.255.255 2>&1 >/dev/null | tail -n 1)
echo "command line: peak RSS ${cli_kib} KiB, $(( ($(date +%s%N) - start) / 1000000 )) ms"
if [ -x "$bin/pingscan_page_memory" ]; then
    start=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen inns "$bin/pingscan_page_memory" 127.1.0.0 127.1.255.255 "$timeout_ms" "$parallel"
    echo "page run: $(( ($(date +%s%N) - start) / 1000000 )) ms"
fi
