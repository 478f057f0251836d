#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once.
set -euo pipefail
packages=(cmake g++ make pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libepoxy-dev libopenal-dev libvorbis-dev libtbb-dev libimgui-dev libstb-dev
          libgl1-mesa-dri libegl1 clang clang-format libclang-rt-14-dev fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
