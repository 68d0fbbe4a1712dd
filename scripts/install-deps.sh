#!/usr/bin/env bash
# Installs the Debian packages the build, the private database and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache mold pkg-config clang-format python3
  libgtest-dev libgmock-dev
  mariadb-server mariadb-client unixodbc unixodbc-dev odbc-mariadb
  zlib1g-dev libsodium-dev libcurl4-openssl-dev libpugixml-dev
  python3-aiosmtpd python3-pyftpdlib
  qt6-base-dev xvfb xauth
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev fonts-liberation2 libqpdf-dev qpdf libssl-dev poppler-utils
  libxlsxwriter-dev unzip python3-openpyxl
  # printing is tested against a private cupsd of the test's own, not the system service
  cups-daemon cups-client cups-core-drivers cups-filters cups-filters-core-drivers
  libcpp-httplib-dev chromium chromium-driver python3-selenium wrk
  # the front server before the web portals (run on a configuration of the project's own)
  nginx
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
