#!/usr/bin/env bash
# Installs the Debian packages the terminal, its tests and its benchmarks need. Safe to run again: when
# everything is present it says nothing and changes nothing.
set -euo pipefail

PACKAGES=(
  g++ make pkg-config cmake ninja-build git openssl
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql
  libxmlsec1-dev xmlsec1 libxml2-dev libxml2-utils libssl-dev
  libqrencode-dev libcups2-dev libzip-dev
  postgresql socat
  libbenchmark-dev
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
