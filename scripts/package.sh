#!/usr/bin/env bash
# Builds the Debian package kalmio_VERSION_ARCH.deb in the build folder (default: build)
# and checks it with lintian; prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/deps.sh
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target kalmio kalmio-cli kalmio-sim manual_pages debian_changelog
rm -f "$build"/kalmio_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kalmio_*.deb)
# Errors fail; warnings (hardening flags, the package's own version naming) are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
