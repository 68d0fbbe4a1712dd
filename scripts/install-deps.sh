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
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # The package would start the system's own nginx on port 80 (and fail to configure
  # where port 80 is taken): the portals run nginx on a configuration of their own, so
  # the system's is never started while the packages install.
  policy=/usr/sbin/policy-rc.d
  own_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# scripts/install-deps.sh: nginx is not started while it installs.\ncase "$1" in nginx | nginx.service) exit 101 ;; esac\nexit 0\n' |
      $SUDO tee "$policy" > /dev/null
    $SUDO chmod 755 "$policy"
    own_policy=1
  fi
  status=0
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  [ -z "$own_policy" ] || $SUDO rm -f "$policy"
  [ "$status" = 0 ] || exit "$status"
fi
# No system nginx runs or starts with the machine, and its welcome site is gone.
if [ -d /run/systemd/system ]; then
  $SUDO systemctl disable --now nginx.service > /dev/null 2>&1 || true
elif [ -x /etc/init.d/nginx ]; then
  # Only the system's own copy (its pid file): the portals' nginx copies stay. Nor does
  # it start when the machine next boots, with systemd or without.
  [ ! -s /run/nginx.pid ] || $SUDO /etc/init.d/nginx stop > /dev/null 2>&1 || true
  $SUDO update-rc.d nginx disable > /dev/null 2>&1 || true
  ! command -v deb-systemd-helper > /dev/null || $SUDO deb-systemd-helper disable nginx.service > /dev/null 2>&1 || true
fi
$SUDO rm -f /etc/nginx/sites-enabled/default
# nginx's workers run as this user when root starts the portals (platform/web/front_server.h).
id -u vokfront > /dev/null 2>&1 ||
  $SUDO useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin vokfront
