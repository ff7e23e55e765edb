#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 180).
# Usage: bash scripts/fuzz.sh [SECONDS]   (FUZZ_TARGETS="xlsx xls" runs only those)
# Targets: idnumber, regiontable, xlsx (any bytes as a workbook), xlsx_inflated (small inputs that
# inflate to megabytes of sheet XML, under a memory limit), xls (the helper's pipe), xls_sheet
# (the .xls reader of the 97-and-later format: container, records, texts across records), template
# (report templates read, written and read again).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-180}
bash "$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang ] || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
out="$root/build-fuzz"
# The targets link the program's own rule libraries (the same source lists),
# built here with clang and the sanitizers.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQH_FUZZ=ON
cmake --build "$out" --parallel "$(nproc)" --target fuzz_targets
# The .xls target fuzzes the program's side of the helper's pipe (its helper is cat).
declare -A options=(
  # The reader stays under 200 MB on any workbook; with the sanitizers' own overhead, 1 GB is a finding.
  [xlsx_inflated]="-max_len=65536 -rss_limit_mb=1024 -malloc_limit_mb=512"
)
for target in ${FUZZ_TARGETS:-idnumber regiontable xlsx xlsx_inflated xls xls_sheet template}; do
  mkdir -p "$out/corpus-$target"
  cp -n "$root/fuzz/corpus/$target/"* "$out/corpus-$target/" 2>/dev/null || true
  echo "== fuzz_$target for ${seconds}s"
  "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 ${options[$target]:--rss_limit_mb=2048} -print_final_stats=1 \
    "$out/corpus-$target" 2>&1 | tail -n 12
done
