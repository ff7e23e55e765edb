#!/usr/bin/env bash
# Configures and builds into build/: everything, or the given targets
# ("programs" is what starting the application needs). --fresh starts from an
# empty build folder; otherwise what an earlier build made is reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ "${1:-}" = "--fresh" ]; then
  rm -rf "$build"
  shift
fi
# QH_WARNINGS_AS_ERRORS=ON (set by CI) makes any compiler warning fail the build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQH_WARNINGS_AS_ERRORS="${QH_WARNINGS_AS_ERRORS:-OFF}"
if [ $# -gt 0 ]; then
  cmake --build "$build" --parallel "$(nproc)" --target "$@"
else
  cmake --build "$build" --parallel "$(nproc)"
fi
