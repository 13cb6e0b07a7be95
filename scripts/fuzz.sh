#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s each).
# Seeds come from the stored evaluation cases and tests/data/fuzz; findings land in
# build-fuzz/findings/, and a finding ends the script with a failure.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 calfile
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(printout mesfile numbers acceptance online_lines frames calfile)
[ -n "${KALMIO_DEPS_DONE:-}" ] || bash scripts/deps.sh
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKALMIO_FUZZ=ON -DKALMIO_GUI=OFF -DKALMIO_TESTS=OFF -DKALMIO_BENCH=OFF
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
done
cp tests/data/evaluate/*.in build-fuzz/corpus/printout/ 2>/dev/null || true
cp tests/data/evaluate/mes*.in build-fuzz/corpus/mesfile/ 2>/dev/null || true
for t in acceptance online_lines frames calfile; do
  seeds=tests/data/fuzz/${t%_lines}
  [ "$t" = online_lines ] && seeds=tests/data/fuzz/lines
  [ -d "build-fuzz/corpus/$t" ] && [ -d "$seeds" ] && cp "$seeds"/* "build-fuzz/corpus/$t/"
done
for t in "${targets[@]}"; do
  echo "fuzz_$t: ${seconds} s"
  build-fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -max_len=8192 -print_final_stats=0 \
    -artifact_prefix=build-fuzz/findings/$t- "build-fuzz/corpus/$t"
done
