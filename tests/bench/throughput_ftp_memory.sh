#!/usr/bin/env bash
# Peak memory of `linkprober-cli throughput` downloading a large file over FTP: one row per 4096-byte piece
# (262,144 rows for 1 GiB), in each output format. pyftpdlib serves a sparse file on 127.0.116.250 in a
# network namespace of its own (root needed), so nothing leaves the machine. Prints the peak resident set
# (KiB) and the time of each run.
# Usage: tests/bench/throughput_ftp_memory.sh [build-ci/bin/linkprober-cli] [size in MiB, default 1024]
set -euo pipefail
cli=$(realpath "${1:-build-ci/bin/linkprober-cli}")
mib=${2:-1024}
server=127.0.116.250
port=2121

if [[ -z "${LP_BENCH_INSIDE:-}" ]]; then
    exec env LP_BENCH_INSIDE=1 unshare --net "$0" "$cli" "$mib"
fi
ip link set lo up

dir=$(mktemp -d)
ftp_pid=
cleanup() {
    [[ -n "$ftp_pid" ]] && kill "$ftp_pid" 2>/dev/null && wait "$ftp_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/root"
truncate -s "${mib}M" "$dir/root/big.bin"
printf 'bench\n' >"$dir/password"
/usr/bin/python3 -m pyftpdlib -i "$server" -p "$port" -d "$dir/root" -u bench -P bench >"$dir/ftp.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 50); do
    ss -ltn | grep -q "$server:$port" && break
    sleep 0.1
done

echo "throughput of a ${mib} MiB file over FTP ($((mib * 256)) rows)"
for format in text json csv; do
    read -r kib seconds < <(/usr/bin/time -f '%M %e' "$cli" throughput --format "$format" --user bench \
        --password-file "$dir/password" "ftp://$server:$port/big.bin" 2>&1 >/dev/null | tail -1)
    printf '%-5s peak %7d KiB  %6.1f s\n' "$format" "$kib" "$seconds"
done
