#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmark scripts need.
# Does nothing when all are present; runs apt-get update once when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qtbase5-dev qtbase5-dev-tools python3 qttranslations5-l10n
  libqt5webkit5-dev
  liblua5.1-0-dev lua5.1 liblcms2-dev libtinyxml-dev libsnappy-dev picojson-dev
  libboost-dev zlib1g-dev libdeflate-dev libxxhash-dev libjpeg-dev libx11-dev x11-utils
  libwebp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt5-image-formats-plugins fonts-dejavu-core fonts-ipafont-gothic fonts-noto-cjk fonts-thai-tlwg xvfb openbox
  poppler-utils clang
  imagemagick libpixman-1-dev libvips-tools libvips-dev libmypaint-dev time locales
  python3-snappy
  python3-numpy python3-scipy python3-shapely libcairo2-dev
  python3-skimage python3-opencv
  python3-psd-tools liblcms2-utils
  python3-noise
)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number-format tests also run under a German locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "No German locale: its tests will be skipped."
fi
