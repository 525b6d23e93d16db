#!/usr/bin/env bash
# Start-up benchmark: time from exec to the main window being mapped on an X server, and resident memory
# once it is up; median of N starts (default 10). Needs Xvfb and xwininfo (scripts/install-deps.sh).
# Usage: tests/bench/startup.sh [build/bin/linkprober] [runs]
set -euo pipefail
program=${1:-build/bin/linkprober}
runs=${2:-10}
display=:97

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$config"' EXIT
export DISPLAY=$display XDG_CONFIG_HOME=$config
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

times=()
rss=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$program" >/dev/null 2>&1 &
    pid=$!
    until xwininfo -root -tree 2>/dev/null | grep -q '"Linkprober - '; do
        sleep 0.005
    done
    end=$(date +%s%N)
    sleep 0.5
    rss+=("$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")")
    times+=("$(( (end - start) / 1000000 ))")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
echo "starts: $runs"
echo "time to main window (ms): median $(median "${times[@]}")  all: ${times[*]}"
echo "resident memory after start-up (KiB): median $(median "${rss[@]}")  all: ${rss[*]}"
