#!/usr/bin/env bash
# Character Generator beside a plain reader of the same service, in the same run: a chargen service on a
# loopback address is read at once by Linkprober and by socat (64 KiB reads) into /dev/null, and the
# bytes per second of each are compared. Both servers write a prepared chargen buffer in a loop, so they
# are not what limits the rate. First the command line (the page's engine) against the script's server,
# then, when the offscreen page tests are built, the page itself against its test's scripted server; the
# page test reports the longest event-loop stall of its run.
# Needs root (port 19), python3 and socat (scripts/install-deps.sh).
# Usage: tests/bench/chargen_vs_socat.sh [build dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-5}
address=127.0.114.250  # the integration block of Character Generator; no test uses .250
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }
# Bytes a process has read so far (its socket reads).
read_bytes() { awk '/^rchar/ {print $2}' "/proc/$1/io"; }
wait_listening() {
    for _ in $(seq 100); do
        ss -ltn "src $1:19" | grep -q LISTEN && return 0
        sleep 0.05
    done
    echo "nothing listens on $1:19" >&2
    return 1
}
# socat into /dev/null for as long as the command given runs; writes socat's MB/s to $work/socat. Its byte
# count is sampled as it goes, since socat ends by itself when a test's server goes away.
beside_socat() {
    local target=$1
    shift
    socat -b 65536 -u "TCP:$target:19" OPEN:/dev/null &
    local socat=$!
    pids+=("$socat")
    local start
    start=$(now_ns)
    (
        while bytes=$(read_bytes "$socat" 2>/dev/null); do
            echo "$bytes $(($(now_ns) - start))" >"$work/sample"
            sleep 0.05
        done
    ) &
    local sampler=$!
    "$@"
    kill "$sampler" "$socat" 2>/dev/null || true
    wait "$sampler" 2>/dev/null || true
    awk '{ printf "%.1f", $1 / ($2 / 1e9) / 1e6 }' "$work/sample" >"$work/socat"
}

# A scripted chargen service: each connection gets a prepared buffer of whole RFC 864 cycles over and
# over, so the server is never what limits the rate.
cat >"$work/chargen.py" <<'PY'
import socket, sys, threading
lines = []
for line in range(95):
    lines.append("".join(chr(32 + (line + column + 1) % 95) for column in range(72)) + "\r\n")
cycle = "".join(lines).encode("ascii") * 37
def serve(connection):
    try:
        while True:
            connection.sendall(cycle)
    except OSError:
        pass
    finally:
        connection.close()
listener = socket.create_server((sys.argv[1], 19))
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
PY
/usr/bin/python3 "$work/chargen.py" "$address" &
pids+=("$!")
wait_listening "$address"

run_cli() { "$build/bin/linkprober-cli" chargen --seconds "$seconds" "$address" >"$work/cli"; }
beside_socat "$address" run_cli
cli=$(awk -F'[: ]+' '/^Avg:/ {printf "%.1f", $2 / 1e6}' "$work/cli")
socat_rate=$(cat "$work/socat")
echo "command line: ${cli} MB/s beside socat ${socat_rate} MB/s: ratio $(awk -v a="$cli" -v b="$socat_rate" 'BEGIN { printf "%.2f", a / b }') (${seconds} s)"

gui="$build/bin/gui_chargen_tests"
if [[ -x "$gui" ]]; then
    export QT_QPA_PLATFORM=offscreen LP_BINARY_DIR="$build" LP_SOURCE_DIR
    LP_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    "$gui" --gtest_filter='*FloodingServerAtFullSpeed*' >"$work/gui" 2>&1 &
    page=$!
    pids+=("$page")
    wait_listening 127.0.14.2
    wait_page() { wait "$page"; }
    beside_socat 127.0.14.2 wait_page
    measured=$(grep '\[ measured \]' "$work/gui" || true)
    page_rate=$(sed -n 's/.* = \([0-9.]*\) MB\/s.*/\1/p' <<<"$measured")
    socat_rate=$(cat "$work/socat")
    echo "page: ${page_rate:-?} MB/s beside socat ${socat_rate} MB/s: ratio $(awk -v a="${page_rate:-0}" -v b="$socat_rate" 'BEGIN { printf "%.2f", a / b }')"
    echo "page test: ${measured#*] }"
fi
