#!/usr/bin/env bash
# Configures and builds into build/ (pass --fresh to start from an empty build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ "${1:-}" = "--fresh" ]; then rm -rf "$build"; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
