#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ ! -x build/kalmio ]; then
  exec build/kalmio-cli --help
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set): start kalmio on a desktop, or under Xvfb:" >&2
  echo "  xvfb-run -a -s '-screen 0 1600x1000x24' build/kalmio" >&2
  exit 1
fi
exec build/kalmio "$@"
