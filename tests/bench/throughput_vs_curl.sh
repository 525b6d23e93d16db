#!/usr/bin/env bash
# Throughput beside curl: whole-process time of `linkprober-cli throughput` fetching a page and its objects
# from a local nginx, and of one curl fetching the same URLs (one process, one connection, as ours), median
# of N runs each (default 20), and their ratio; then the rate of a 10 MB file by each. Runs in a network
# namespace of its own (root needed), so nothing leaves the machine. With 6 as the third argument, nginx
# listens on ::1 and both fetch over IPv6.
# Usage: tests/bench/throughput_vs_curl.sh [build/bin/linkprober-cli] [runs] [4|6]
set -euo pipefail
cli=$(realpath "${1:-build/bin/linkprober-cli}")
runs=${2:-20}
family=${3:-4}
server=127.0.116.250
[[ "$family" == 6 ]] && server='[::1]'
port=8080

if [[ -z "${LP_BENCH_INSIDE:-}" ]]; then
    exec env LP_BENCH_INSIDE=1 unshare --net "$0" "$cli" "$runs" "$family"
fi
ip link set lo up

dir=$(mktemp -d)
chmod 755 "$dir"
nginx_pid=
cleanup() {
    [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir -p "$dir/www/site/img" "$dir/logs"
page='<html><body background="img/bg.png">'
urls=("http://$server:$port/site/index.html")
for i in $(seq 10); do
    head -c $((i * 5000)) /dev/urandom >"$dir/www/site/img/$i.png"
    page+="<img src=\"img/$i.png\">"
    urls+=("http://$server:$port/site/img/$i.png")
done
head -c 20000 /dev/urandom >"$dir/www/site/img/bg.png"
urls=("${urls[0]}" "http://$server:$port/site/img/bg.png" "${urls[@]:1}")
echo "$page</body></html>" >"$dir/www/site/index.html"
head -c $((10 * 1024 * 1024)) /dev/urandom >"$dir/www/large.bin"
chmod -R a+rX "$dir/www"
cat >"$dir/nginx.conf" <<CONF
pid $dir/nginx.pid; error_log $dir/logs/error.log; events {}
http { include /etc/nginx/mime.types; access_log off; client_body_temp_path $dir/b; proxy_temp_path $dir/p; fastcgi_temp_path $dir/f;
  uwsgi_temp_path $dir/u; scgi_temp_path $dir/s;
  server { listen $server:$port; root $dir/www; } }
CONF
nginx -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 100); do
    curl -s -o /dev/null "http://$server:$port/site/index.html" && break
    sleep 0.05
done

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

rows=$("$cli" throughput "${urls[0]}" 2>/dev/null | grep -c ' bytes')
echo "page and objects: $rows rows from linkprober-cli, ${#urls[@]} URLs for curl"
curl_args=()
for url in "${urls[@]}"; do
    curl_args+=(-o /dev/null "$url")
done
ours=()
curls=()
for _ in $(seq "$runs"); do
    start=$(now)
    "$cli" throughput "${urls[0]}" >/dev/null 2>&1
    ours+=($(( ($(now) - start) / 1000 )))
    start=$(now)
    curl -s -A Linkprober "${curl_args[@]}"
    curls+=($(( ($(now) - start) / 1000 )))
done
ours_median=$(median "${ours[@]}")
curls_median=$(median "${curls[@]}")
echo "linkprober-cli throughput, whole process (us): median $ours_median"
echo "curl, same URLs, whole process (us): median $curls_median"
awk -v a="$ours_median" -v b="$curls_median" 'BEGIN {printf "ratio linkprober-cli / curl: %.2f\n", a / b}'

large="http://$server:$port/large.bin"
ours=()
curls=()
for _ in $(seq "$runs"); do
    ours+=($("$cli" throughput "$large" 2>/dev/null | awk '/^Avg. Bytes \/ Sec:/ {print $5}'))
    curls+=($(curl -s -o /dev/null -w '%{speed_download}\n' "$large" | cut -d. -f1))
done
ours_median=$(median "${ours[@]}")
curls_median=$(median "${curls[@]}")
echo "10 MB file, linkprober-cli rate (bytes/s): median $ours_median"
echo "10 MB file, curl rate (bytes/s): median $curls_median"
awk -v a="$ours_median" -v b="$curls_median" 'BEGIN {printf "ratio linkprober-cli / curl rate: %.2f\n", a / b}'
