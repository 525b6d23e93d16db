#!/usr/bin/env bash
# Screenshots of every page of the window under Xvfb, at scale 1 and 2, in the light palette and in the dark
# one a desktop asks for (GTK_THEME=Adwaita:dark), and of a few pages in a window too small for them.
#   scripts/screenshots.sh [PROGRAM] [OUTPUT_FOLDER]
# PROGRAM defaults to build-ci/bin/linkprober, then build/bin/linkprober; the pictures go to OUTPUT_FOLDER
# (default screenshots/), named scale<N>-<light|dark>-<NN>-<tool>.png and small-<...>.png. The program runs
# with settings of its own in a temporary folder: the user's are not read or changed.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-}
if [[ -z "$program" ]]; then
    for candidate in "$repo/build-ci/bin/linkprober" "$repo/build/bin/linkprober"; do
        [[ -x "$candidate" ]] && program=$candidate && break
    done
fi
[[ -x "${program:-}" ]] || { echo "screenshots.sh: no built linkprober (give its path)" >&2; exit 2; }
out=${2:-$repo/screenshots}
mkdir -p "$out"
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

# The tool numbers of the catalogue, in menu order.
tools=(ping traceroute nslookup whois time daytime echoplus emailverify finger namescan pingscan portscan
       servicescan chargen qotd throughput connections netstat routes arpscan netipinfo)

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 2400x1500x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Starts the program on tool $1 with the environment given after it, leaves its window id in $window.
start() {
    local command=$1
    shift
    rm -rf "$work/config"
    mkdir -p "$work/config/Marrow Cove"
    printf '[%%General]\nLastTool=%d\n' "$command" >"$work/config/Marrow Cove/Linkprober.ini"
    env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$@" "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    window=$(xdotool search --sync --onlyvisible --name '^Linkprober - ' | head -n 1)
    sleep 0.8  # the first paint of every widget
}

stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

count=0
for scale in 1 2; do
    for scheme in light dark; do
        theme=()
        [[ $scheme == dark ]] && theme=(GTK_THEME=Adwaita:dark)
        for i in "${!tools[@]}"; do
            command=$((i + 1))
            start "$command" QT_SCALE_FACTOR=$scale "${theme[@]}"
            import -window "$window" "$out/$(printf 'scale%d-%s-%02d-%s.png' "$scale" "$scheme" "$command" "${tools[$i]}")"
            stop
            count=$((count + 1))
        done
    done
done

# Too small for the page: scroll bars, nothing cut off.
for command in 1 12 16; do
    start "$command" QT_SCALE_FACTOR=1
    xdotool windowsize "$window" 420 340
    sleep 0.5
    import -window "$window" "$out/$(printf 'small-%02d-%s.png' "$command" "${tools[$((command - 1))]}")"
    stop
    count=$((count + 1))
done
echo "screenshots.sh: $count pictures in $out"
