#!/usr/bin/env bash
# Installs what is needed, builds everything (reusing what an earlier run.sh or
# test.sh built in this clone; a fresh clone builds from scratch) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
