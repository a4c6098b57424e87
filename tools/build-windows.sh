#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build/win (the
# program directory is build/win/app: scrivlet.exe, scrivlet-testboard.exe,
# CONFIG/, DICT/, SCRIVLET.STR, ...), statically linked.
#
# The build runs a few of its own programs (the writer of SCRIVLET.STR and
# SCRIVLET.KEY, the dictionary makers); those are built for this system
# first, into build/host, and the cross build runs them from there.
#
#   tools/build-windows.sh            the programs and their directory
#   tools/build-windows.sh --zip      also build/win/scrivlet-win64.zip
#   tools/build-windows.sh --tests    also the tests that run under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

zip=0
tests=OFF
for argument in "$@"; do
  case "$argument" in
    --zip) zip=1 ;;
    --tests) tests=ON ;;
    *) echo "usage: tools/build-windows.sh [--zip] [--tests]" >&2; exit 2 ;;
  esac
done

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(mingw-w64)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/share/dict/american-english ] || need+=(wamerican)
[ "$tests" = OFF ] || [ -d /usr/src/googletest ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}" >/dev/null
fi

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# A native build that has these programs already may stand in for build/host
# (SCRIVLET_HOST_BUILD=<dir>; the test command passes its own).
host=${SCRIVLET_HOST_BUILD:-$root/build/host}
if [ -z "${SCRIVLET_HOST_BUILD:-}" ]; then
  cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_TESTS=OFF "${launcher[@]}" >/dev/null
fi
ninja -C "$host" scrivlet-system-files scrivlet-make-dictionary scrivlet-dos-pack

# The tests run under Wine in a prefix of the build's own, or the one named
# by SCRIVLET_WINE_PREFIX (the test command shares its own).
cmake -S "$root" -B "$root/build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DSCRIVLET_HOST_BUILD="$host" \
  -DSCRIVLET_TESTS="$tests" -DSCRIVLET_WINE_PREFIX="${SCRIVLET_WINE_PREFIX:-$root/build/win/wineprefix}" \
  "${launcher[@]}" >/dev/null
ninja -C "$root/build/win"

if [ "$zip" = 1 ]; then
  ninja -C "$root/build/win" scrivlet_windows_zip
  echo "built $root/build/win/scrivlet-win64.zip"
fi
