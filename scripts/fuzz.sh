#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s).
# Seeds come from the stored evaluation cases; findings land in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/deps.sh
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKALMIO_FUZZ=ON -DKALMIO_GUI=OFF -DKALMIO_TESTS=OFF -DKALMIO_BENCH=OFF
cmake --build build-fuzz -j"$(nproc)"
mkdir -p build-fuzz/corpus/{printout,mesfile,numbers} build-fuzz/findings
cp tests/data/evaluate/*.in build-fuzz/corpus/printout/
cp tests/data/evaluate/mes*.in build-fuzz/corpus/mesfile/
for t in printout mesfile numbers; do
  build-fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -max_len=8192 \
    -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus/$t
done
