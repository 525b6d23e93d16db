#!/usr/bin/env bash
# Builds the program and linkprober-cli (the default preset, build/) and starts the program. Needs root or
# sudo only to install packages.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
"$repo/scripts/install-deps.sh" --build-only
cmake --preset default >/dev/null
# Only what it starts: the tests are scripts/test.sh's.
cmake --build --preset default -j "${LP_JOBS:-$(nproc)}" --target linkprober linkprober-cli
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no desktop session (DISPLAY is not set); start it from a desktop, or under Xvfb:" >&2
    echo "  Xvfb :99 -screen 0 1280x800x24 -nolisten tcp & DISPLAY=:99 scripts/run.sh" >&2
fi
exec "$repo/build/bin/linkprober" "$@"
