#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.  Runs
# apt-get only for packages that are missing; uses sudo when not root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl1.2-dev libsdl-mixer1.2-dev libsdl2-dev libsdl2-mixer-dev libx11-dev
  liblzo2-dev libpng-dev zlib1g-dev
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # an independent picture reader for the tests, and the fixture maker's encoders
  python3-pil imagemagick
  # the HTTP server the network tests fetch from (python3 -m http.server)
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
