#!/usr/bin/env bash
# The whole test run, as CI does it: dependencies, the format check, the warnings-as-errors build and its tests, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the ThreadSanitizer build of the Qt-free parts, and
# a bounded run of every fuzz target. Needs root (or sudo) for the installs and the namespace tests.
#
#   LP_STAGES="ci asan tsan fuzz"   stages to run (default: all, in this order)
#   LP_JOBS=N                       build jobs (default: the number of cores)
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo" || exit 1
stages=${LP_STAGES:-ci asan tsan fuzz}
jobs=${LP_JOBS:-$(nproc)}

# One cache for every preset and every clone: paths are made relative to the clone, so a fresh CI clone in
# another folder still hits.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$repo
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:suppressions=$repo/tests/tsan.supp}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/lsan.supp:print_suppressions=0}

summary=()
failed=0

# run_step NAME COMMAND...: runs it, records its time and result.
run_step() {
    local name=$1
    shift
    echo
    echo "=== $name: $*"
    local start=$SECONDS
    "$@"
    local rc=$?
    local took=$((SECONDS - start))
    local result=ok
    if ((rc != 0)); then
        result="FAILED (exit $rc)"
        failed=1
    fi
    summary+=("$(printf '%-22s %4d:%02d  %s' "$name" $((took / 60)) $((took % 60)) "$result")")
    return $rc
}

# A failed build goes on with the other targets (-k 0), so one run shows every error.
build_preset() {
    local preset=$1
    run_step "$preset configure" cmake --preset "$preset" &&
        run_step "$preset build" cmake --build --preset "$preset" -j "$jobs" -- -k 0
}

test_preset() {
    local preset=$1
    shift
    run_step "$preset tests" "$@" ctest --preset "$preset" -j2 --output-on-failure --label-exclude fuzz \
        --output-log "$logs/$preset.log"
}

# ThreadSanitizer maps its shadow at fixed places; with address-space randomisation at high entropy
# (vm.mmap_rnd_bits 32 on newer kernels) it aborts at start, so its tests run without randomisation.
no_aslr=(setarch "$(uname -m)" -R)

fuzz_stage() {
    run_step "fuzz configure" cmake --preset fuzz || return 1
    # Only the fuzz targets: the unit tests have run in the other builds.
    local targets
    # Each fuzz test is named after its target; its command is unknown until the target is built.
    targets=$(ctest --test-dir build-fuzz -L fuzz --show-only=json-v1 |
        /usr/bin/python3 -c 'import json, sys
for t in json.load(sys.stdin)["tests"]:
    print(t["name"])')
    if [[ -z "$targets" ]]; then
        echo "no fuzz targets"
        return 0
    fi
    # shellcheck disable=SC2086
    run_step "fuzz build" cmake --build --preset fuzz -j "$jobs" --target $targets &&
        run_step "fuzz run" ctest --test-dir build-fuzz -L fuzz -j2 --output-on-failure --output-log "$logs/fuzz.log"
}

# The closing line of every ctest run, added up: "tests: N passed, N failed".
count_tests() {
    local passed=0 failed_tests=0 line
    while read -r line; do
        if [[ $line =~ tests\ passed,\ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
            failed_tests=$((failed_tests + BASH_REMATCH[1]))
            passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
        fi
    done < <(cat "$logs"/*.log 2>/dev/null)
    echo "tests: $passed passed, $failed_tests failed"
}

total_start=$SECONDS
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_step "install-deps" "$repo/scripts/install-deps.sh" || { echo "cannot install the dependencies"; exit 1; }
ccache -z >/dev/null 2>&1
run_step "format" "$repo/scripts/check-format.sh"

for stage in $stages; do
    case $stage in
        ci | asan) build_preset "$stage" && test_preset "$stage" ;;
        tsan) build_preset tsan && test_preset tsan "${no_aslr[@]}" ;;
        fuzz) fuzz_stage ;;
        *) echo "unknown stage $stage" >&2; failed=1 ;;
    esac
done

total=$((SECONDS - total_start))
echo
echo "=== summary (m:ss)"
printf '%s\n' "${summary[@]}"
printf '%-22s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
ccache -s 2>/dev/null | grep -E -i '^ *(hits|misses|cache size)' || true
if ((failed)); then
    echo "test.sh: FAILED"
else
    echo "test.sh: all stages passed"
fi
count_tests
exit "$failed"
