#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmark scripts need.
# Does nothing when all are present; runs apt-get update once when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qtbase5-dev qtbase5-dev-tools python3
  libqt5webkit5-dev
  liblua5.1-0-dev liblcms2-dev libtinyxml-dev libsnappy-dev picojson-dev
  libboost-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt5-image-formats-plugins fonts-dejavu-core xvfb
  imagemagick libpixman-1-dev libvips-tools time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
