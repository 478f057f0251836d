#!/usr/bin/env bash
# Installs the Debian packages a task needs, once:
#   scripts/setup.sh play   the build and run-time packages (scripts/play.sh)
#   scripts/setup.sh test   those and the test toolchain (scripts/test.sh; the
#                           default)
# As root it installs them with apt-get; otherwise through sudo. Without sudo
# it prints the one command to run as root and fails.
set -euo pipefail
play=(cmake g++ make pkg-config ccache
      libsdl2-dev libepoxy-dev libopenal-dev libvorbis-dev libtbb-dev libimgui-dev libstb-dev
      libgl1-mesa-dri libegl1 fonts-dejavu-core)
test=(libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev)
case "${1:-test}" in
    play) packages=("${play[@]}") ;;
    test) packages=("${play[@]}" "${test[@]}") ;;
    *)
        echo "usage: $0 [play|test]" >&2
        exit 2
        ;;
esac
if ! command -v dpkg-query >/dev/null; then
    echo "Not a Debian system: install the equivalents of these packages yourself:"
    echo "    ${packages[*]}"
    exit 0
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "These packages are missing: ${missing[*]}" >&2
        echo "Install them as root (sudo is not available), then run this again:" >&2
        echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
