#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build ccache g++ clang libclang-rt-14-dev pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-serialport-dev
  libxkbcommon-dev libx11-dev libxi-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip fonts-dseg fonts-liberation2
  libreoffice-writer libreoffice-calc python3-uno poppler-utils cups printer-driver-cups-pdf
  libqt6sql6-sqlite libqt6sql6-psql postgresql postgresql-common libxlsxwriter-dev python3-openpyxl
  qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools desktop-file-utils appstream lintian libxml2-utils man-db
  dpkg-dev file locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
