#!/usr/bin/env bash
# The program on a real display server of the given platform: xcb under Xvfb, wayland under a headless
# weston. It must come up, stay up, and close through its window's normal close on SIGTERM (exit 0, the
# window's place stored). Exits 77 (skipped) when the display server is not installed.
#   platform_smoke.sh xcb|wayland PATH/TO/linkprober
set -euo pipefail

platform=$1
program=$2
work=$(mktemp -d)
server_pid=
app_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

env=(XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM="$platform")
case "$platform" in
    xcb)
        command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
            { echo "SKIP: Xvfb or xdotool is not installed"; exit 77; }
        # Xvfb picks a free display and writes its number once it takes connections (its socket file
        # appears before that, and another server may hold a number whose file is gone).
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
        server_pid=$!
        ready() { [[ -s "$work/display" ]] && display=$(tr -dc 0-9 <"$work/display") && [[ -n $display ]]; }
        shown() { DISPLAY=":$display" xdotool search --name '^Linkprober - ' >/dev/null 2>&1; }
        ;;
    wayland)
        command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
        [[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ]] ||
            { echo "SKIP: Qt's wayland platform plugin (qt6-wayland) is not installed"; exit 77; }
        mkdir -m 700 "$work/runtime"
        XDG_RUNTIME_DIR="$work/runtime" weston --backend=headless-backend.so --socket=linkprober-test \
            --idle-time=0 >"$work/server.log" 2>&1 &
        server_pid=$!
        ready() { [[ -S "$work/runtime/linkprober-test" ]]; }
        # The client's protocol log tells when its window has its title.
        env+=(XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=linkprober-test WAYLAND_DEBUG=client)
        shown() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Linkprober - ' "$work/app.log"; }
        ;;
    *)
        echo "usage: platform_smoke.sh xcb|wayland PROGRAM" >&2
        exit 2
        ;;
esac
for _ in $(seq 100); do ready && break; sleep 0.05; done
ready || { echo "FAIL: the $platform display server did not start"; cat "$work/server.log"; exit 1; }

[[ $platform != xcb ]] || env+=(DISPLAY=":$display")
env "${env[@]}" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
# Ready when the window is there and SIGTERM is caught (bit 15 of the process's caught signals): a loaded
# machine may take seconds to build the 21 pages, so both are waited for, not a fixed time.
catches_term() { (( (0x$(awk '/^SigCgt:/ {print $2}' "/proc/$app_pid/status" 2>/dev/null || echo 0) >> 14) & 1 )); }
for _ in $(seq 300); do shown && catches_term && break; kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if ! kill -0 "$app_pid" 2>/dev/null || ! shown || ! catches_term; then
    echo "FAIL: linkprober showed no window on $platform"
    tail -n 30 "$work/app.log"
    exit 1
fi
sleep 1  # up a while, then closed
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
if ((status != 0)); then
    echo "FAIL: linkprober exited with $status after SIGTERM on $platform"
    cat "$work/app.log"
    exit 1
fi
profile="$work/config/Quillstone/Linkprober.ini"
if ! grep -q '^Width=' "$profile" 2>/dev/null; then
    echo "FAIL: the window's size was not stored in $profile on $platform"
    exit 1
fi
if grep -q 'Could not load\|Failed to create' "$work/app.log"; then
    echo "FAIL: $platform reported a problem:"
    cat "$work/app.log"
    exit 1
fi
echo "OK: linkprober ran on $platform and closed cleanly"
