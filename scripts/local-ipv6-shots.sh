#!/bin/bash
# Screenshots of the local tool pages with IPv6 rows: the program runs under Xvfb inside a namespace whose
# link holds documentation addresses (2001:db8::/32, one of them as long as an IPv6 address gets), routes
# and sockets of both families. Needs root. Usage: scripts/local-ipv6-shots.sh BUILD_DIR OUT_DIR
set -eu
build=${1:-build-ci}
out=${2:-shots}
mkdir -p "$out"
host=lpshot$$
peer=lpshotpeer$$
display=:$((70 + $$ % 20))
config=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "${listener:-}" ] && kill "$listener" 2>/dev/null || true
    [ -n "${client:-}" ] && kill "$client" 2>/dev/null || true
    ip netns del "$host" 2>/dev/null || true
    ip netns del "$peer" 2>/dev/null || true
    rm -rf "$config"
}
trap cleanup EXIT
long=2001:db8:1234:5678:9abc:def0:1234:5678
for ns in "$host" "$peer"; do
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0
done
ip link add a0 netns "$host" type veth peer name b0 netns "$peer"
ip -n "$host" link set a0 address 02:00:00:00:0a:01 up
ip -n "$peer" link set b0 up
ip -n "$host" addr add 192.0.2.1/24 dev a0
ip -n "$peer" addr add 192.0.2.2/24 dev b0
ip -n "$host" addr add 2001:db8:1::1/64 dev a0
ip -n "$host" addr add "$long"/64 dev a0
ip -n "$peer" addr add 2001:db8:1::2/64 dev b0
ip -n "$peer" addr add 2001:db8:1234:5678::2/64 dev b0
ip -n "$host" route add default via 192.0.2.2
ip -n "$host" -6 route add default via 2001:db8:1::2
ip -n "$host" -6 route add 2001:db8:ffff:eeee:dddd:cccc::/96 via 2001:db8:1::2 metric 77
# Listeners of both families in the host and a connection from the peer to the long address.
ip netns exec "$host" /usr/bin/python3 -c '
import socket, time
s = [socket.socket(f) for f in (socket.AF_INET, socket.AF_INET6)]
s[0].bind(("0.0.0.0", 8080)); s[1].bind(("::", 8443))
for x in s: x.listen()
u = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM); u.bind(("::", 5353))
c = s[1].accept()
time.sleep(600)' &
listener=$!
sleep 0.5
ip netns exec "$peer" /usr/bin/python3 -c "
import socket, time
c = socket.create_connection(('$long', 8443)); time.sleep(600)" &
client=$!
mkdir -p "$config/Marrow Cove"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
sleep 1
shoot() {  # tool number, file name, settings of the page
    printf '[%%General]\nLastTool=%s\n%b' "$1" "${3:-}" >"$config/Marrow Cove/Linkprober.ini"
    DISPLAY=$display XDG_CONFIG_HOME=$config ip netns exec "$host" "$build/bin/linkprober" &
    app=$!
    sleep 3
    DISPLAY=$display xdotool search --name "^Linkprober" windowfocus --sync key alt+g || true
    sleep 3
    DISPLAY=$display import -window root "$out/$2"
    kill "$app"; wait "$app" 2>/dev/null || true
    app=
}
shoot 17 connections.png
shoot 19 routes.png
shoot 18 netstat.png
shoot 20 arpscan.png '[ARPScan]\nLastIPv6Address=2001:db8:1::2\nBestIF=0\nBestRoute=1\n'
shoot 21 netipinfo.png '[LocalIPNet]\nAdapterCheck=1\n'
