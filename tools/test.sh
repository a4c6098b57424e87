#!/usr/bin/env bash
# Installs what the tests need when it is missing, builds with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every test, then runs each fuzz target
# for a few seconds.  Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v clang++ >/dev/null || need+=(clang)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/vterm.h ] || need+=(libvterm-dev)
[ -f /usr/share/dict/american-english ] || need+=(wamerican)
[ -d /usr/share/dict/scowl ] || need+=(scowl)
pkg-config --version >/dev/null 2>&1 || need+=(pkg-config)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
# The Windows build: MinGW-w64 to cross-build it, Wine to test it.
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(mingw-w64)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine wine64)
# tmux: the terminal the Windows console session is tested on.
command -v tmux >/dev/null || need+=(tmux)
# Real telnet clients through the test board: C-Kermit and telnet.
command -v kermit >/dev/null || need+=(ckermit)
command -v telnet >/dev/null || need+=(telnet)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}" >/dev/null
fi

# Includes must point down the layers.
tools/check_layers.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every test program runs its tests in a new random order each time: no test
# may lean on another having run before it.
export GTEST_SHUFFLE=1

# The Windows programs run headless under Wine, in a prefix of the build's
# own; its server goes when the tests are over, however they end.
wine_program=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver_program=$(command -v wineserver || echo /usr/lib/wine/wineserver)
stop_wine() { WINEPREFIX="$root/build/test/wineprefix" "$wineserver_program" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSCRIVLET_SANITIZE=ON -DSCRIVLET_WERROR=ON -DSCRIVLET_BENCH=ON \
  -DSCRIVLET_WINDOWS_BUILD="$root/build/win" -DSCRIVLET_WINE_PROGRAM="$wine_program" >/dev/null
ninja -C "$root/build/test" -j "$jobs"
# The Windows cross build (build/win) with its tests and its zip, running the
# build's own programs from build/test; tests/windows compares it under Wine
# with the native build.
windows_start=$SECONDS
SCRIVLET_HOST_BUILD="$root/build/test" SCRIVLET_WINE_PREFIX="$root/build/test/wineprefix" tools/build-windows.sh --zip --tests
windows_seconds=$((SECONDS - windows_start))
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs" --timeout 300

# The unit tests that stand on no service of this system, cross-built, under
# Wine.  One server that stays serves them all (a start costs seconds
# without one): the one the sessions above left is ended first, as only a
# new server can be told to stay.  Its services are started with output of
# their own, or they would hold the output of the first test open after it
# ends.
windows_start=$SECONDS
stop_wine
WINEPREFIX="$root/build/test/wineprefix" "$wineserver_program" -w
WINEPREFIX="$root/build/test/wineprefix" WINEDEBUG=-all "$wineserver_program" -p
WINEPREFIX="$root/build/test/wineprefix" WINEDEBUG=-all DISPLAY= "$wine_program" cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir "$root/build/win" --output-on-failure -j "$jobs" --timeout 300
stop_wine
windows_seconds=$((windows_seconds + SECONDS - windows_start))
echo "the Windows build and its unit tests under Wine took ${windows_seconds} s"

# The Debian package, from the same Release build as tools/run.sh: made with
# cpack, its control fields and contents checked, and (as root) installed
# into a scratch root, where the installed editor must check its shipped
# configuration clean and an upgrade must keep a sysop's edited settings.
tools/check_package.sh "$root/build/release"

# Fuzz targets: clang with libFuzzer, a few seconds each.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSCRIVLET_FUZZ=ON -DSCRIVLET_TESTS=OFF >/dev/null
ninja -C "$root/build/fuzz" -j "$jobs"
shopt -s nullglob
for target in "$root"/build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name"
  "$target" "$corpus" -max_total_time="${FUZZ_SECONDS:-5}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 2>"$root/build/fuzz/$name.log" \
    || { tail -n 40 "$root/build/fuzz/$name.log"; echo "fuzz target $name failed"; exit 1; }
done
echo "all tests and fuzz targets passed"
