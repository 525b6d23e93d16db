#!/usr/bin/env bash
# NS Lookup beside dig: whole-process time of `linkprober-cli nslookup` and of `dig` asking a local nsd the
# same questions, median of N runs each (default 20), and their ratio. Then a TXT set larger than 512
# octets, which takes a truncated UDP reply and the question again over TCP: ours beside `dig +tcp` (TCP
# at once) and beside plain `dig` (which also retries over TCP). Runs in a network namespace of its own
# (root needed), so the server's loopback address meets nobody else's and no query leaves the machine.
# Usage: tests/bench/nslookup_vs_dig.sh [build/bin/linkprober-cli] [runs]
set -euo pipefail
cli=$(realpath "${1:-build/bin/linkprober-cli}")
runs=${2:-20}
server=127.0.103.53

if [[ -z "${LP_BENCH_INSIDE:-}" ]]; then
    exec env LP_BENCH_INSIDE=1 unshare --net "$0" "$cli" "$runs"
fi
ip link set lo up

dir=$(mktemp -d)
nsd_pid=
cleanup() {
    [[ -n "$nsd_pid" ]] && kill "$nsd_pid" 2>/dev/null && wait "$nsd_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

cat >"$dir/nsd.conf" <<CONF
server:
    ip-address: $server
    port: 53
    username: ""
    chroot: ""
    database: ""
    zonesdir: "$dir"
    zonelistfile: "$dir/zone.list"
    xfrdfile: "$dir/xfrd.state"
    pidfile: "$dir/nsd.pid"
    logfile: "$dir/nsd.log"
    refuse-any: no
    rrl-ratelimit: 0
    rrl-whitelist-ratelimit: 0
remote-control:
    control-enable: no
zone:
    name: "lp.test"
    zonefile: "lp.test.zone"
zone:
    name: "2.0.192.in-addr.arpa"
    zonefile: "reverse.zone"
CONF
cat >"$dir/lp.test.zone" <<'ZONE'
$ORIGIN lp.test.
$TTL 3600
@       IN SOA   ns1.lp.test. hostmaster.lp.test. ( 1 7200 900 1209600 300 )
@       IN NS    ns1.lp.test.
@       IN MX    10 mail.lp.test.
@       IN MX    20 backup.lp.test.
@       IN TXT   "v=lp test text" "second string"
ns1     IN A     192.0.2.53
mail    IN A     192.0.2.25
host    IN A     192.0.2.10
host    IN A     192.0.2.11
www     IN CNAME host.lp.test.
ZONE
# The large set: eight strings of 200 octets.
for i in $(seq 0 7); do
    printf 'big     IN TXT   "big-%d-%s"\n' "$i" "$(printf '%194s' '' | tr ' ' x)" >>"$dir/lp.test.zone"
done
cat >"$dir/reverse.zone" <<'ZONE'
$ORIGIN 2.0.192.in-addr.arpa.
$TTL 3600
@       IN SOA   ns1.lp.test. hostmaster.lp.test. ( 1 7200 900 1209600 300 )
@       IN NS    ns1.lp.test.
10      IN PTR   host.lp.test.
ZONE
nsd -d -c "$dir/nsd.conf" >"$dir/nsd.out" 2>&1 &
nsd_pid=$!
for _ in $(seq 100); do
    dig @"$server" +short +tries=1 +time=1 lp.test SOA 2>/dev/null | grep -q hostmaster && break
    sleep 0.05
done

# Questions: the name as each tool takes it, and the type.
questions=("host.lp.test A" "lp.test MX" "lp.test SOA" "lp.test TXT" "www.lp.test CNAME")

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

ours=()
digs=()
for _ in $(seq "$runs"); do
    for question in "${questions[@]}"; do
        read -r name type <<<"$question"
        start=$(now)
        "$cli" nslookup --type "$type" --server "$server" --verbose "$name" >/dev/null
        ours+=($(( ($(now) - start) / 1000 )))
        start=$(now)
        dig @"$server" +norecurse +tries=1 +time=2 "$name" "$type" >/dev/null
        digs+=($(( ($(now) - start) / 1000 )))
    done
done

ours_median=$(median "${ours[@]}")
digs_median=$(median "${digs[@]}")
echo "questions: ${#questions[@]}, runs: $runs each (${#ours[@]} processes per tool)"
echo "linkprober-cli nslookup, whole process (us): median $ours_median"
echo "dig, whole process (us): median $digs_median"
awk -v a="$ours_median" -v b="$digs_median" 'BEGIN {printf "ratio linkprober-cli / dig: %.2f\n", a / b}'

# The large TXT set: ours (UDP, truncated, then TCP) beside dig +tcp and beside dig.
big_ours=()
big_tcp=()
big_dig=()
for _ in $(seq "$runs"); do
    start=$(now)
    "$cli" nslookup --type TXT --server "$server" --verbose big.lp.test >/dev/null
    big_ours+=($(( ($(now) - start) / 1000 )))
    start=$(now)
    dig @"$server" +norecurse +tries=1 +time=2 +tcp big.lp.test TXT >/dev/null
    big_tcp+=($(( ($(now) - start) / 1000 )))
    start=$(now)
    dig @"$server" +norecurse +tries=1 +time=2 big.lp.test TXT >/dev/null
    big_dig+=($(( ($(now) - start) / 1000 )))
done
"$cli" nslookup --type TXT --server "$server" big.lp.test | grep -c 'Type=TXT' |
    awk '{print "large TXT set: " $1 " records in our answer"}'
big_ours_median=$(median "${big_ours[@]}")
big_tcp_median=$(median "${big_tcp[@]}")
big_dig_median=$(median "${big_dig[@]}")
echo "large TXT, linkprober-cli nslookup (UDP, then TCP), whole process (us): median $big_ours_median"
echo "large TXT, dig +tcp, whole process (us): median $big_tcp_median"
echo "large TXT, dig (UDP, then TCP), whole process (us): median $big_dig_median"
awk -v a="$big_ours_median" -v b="$big_tcp_median" 'BEGIN {printf "ratio linkprober-cli / dig +tcp: %.2f\n", a / b}'
awk -v a="$big_ours_median" -v b="$big_dig_median" 'BEGIN {printf "ratio linkprober-cli / dig: %.2f\n", a / b}'
