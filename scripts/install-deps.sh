#!/usr/bin/env bash
# Installs the Debian packages the build, the private database and the tests need, and
# changes nothing else of the machine: no service is started, stopped, disabled or
# configured, but for the system nginx that an install here brings, which is kept from
# starting with the machine. Safe to run again: with everything there it does nothing.
# (DPKG_ROOT, as dpkg's own tools take it, prefixes the policy file: tests.)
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
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # No service of a package installed here starts while it installs (the system's own
  # nginx on port 80, MariaDB on 3306, cupsd: the set-up runs copies of its own), and none
  # that runs is stopped or restarted meanwhile: a policy for this install alone, unless
  # the machine has one of its own, which stays as it is.
  policy="${DPKG_ROOT:-}/usr/sbin/policy-rc.d"
  own_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# scripts/install-deps.sh: no service starts or stops while it installs.\nexit 101\n' |
      $SUDO tee "$policy" > /dev/null
    $SUDO chmod 755 "$policy"
    own_policy=1
    trap '$SUDO rm -f "$policy"' EXIT
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  if [ -n "$own_policy" ]; then
    $SUDO rm -f "$policy"
    trap - EXIT
  fi
  # An nginx installed here is the portals' program alone (they run it on a configuration
  # of their own): its system service is not started with the machine either. An nginx
  # that was there before is left as it is.
  if [[ " ${missing[*]} " == *" nginx "* ]]; then
    if command -v systemctl > /dev/null && [ -d /run/systemd/system ]; then
      $SUDO systemctl disable nginx.service > /dev/null 2>&1 || true
    else
      $SUDO update-rc.d nginx disable > /dev/null 2>&1 || true
      ! command -v deb-systemd-helper > /dev/null || $SUDO deb-systemd-helper disable nginx.service > /dev/null 2>&1 || true
    fi
  fi
fi
