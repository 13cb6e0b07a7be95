#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
# the full build (unit, end-to-end, GUI tests), the install and the Debian package, the
# unit and end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each libFuzzer target briefly (scripts/fuzz.sh runs them longer).
# The archive tests run on SQLite and, in the CTest entry e2e_archive_postgres, on a
# throw-away PostgreSQL cluster (pg_virtualenv).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)
# Installed as a desktop and a packager see it: the installed files, their validators,
# the Debian package and its programs.
bash scripts/check-install.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALMIO_SANITIZE=ON \
  -DKALMIO_GUI=OFF -DKALMIO_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 300)

KALMIO_DEPS_DONE=1 bash scripts/fuzz.sh 2
