#!/usr/bin/env bash
# Installs what is needed, builds the programs (not the tests or benchmarks),
# and starts the application on its delivered database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" programs
exec "$root/build/app/qinghe"
