#!/usr/bin/env bash
# Makes the Debian package in a Release build directory (default
# build/release, shared with tools/run.sh) and checks it: control fields,
# conffiles and contents with dpkg-deb; then, as root, installs it into a
# scratch root with `dpkg --root`, runs the installed `scrivlet -f` and
# `scrivlet-dos -F` there, and installs it again over an edited setting,
# which must be kept.
#
#   tools/check_package.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-$root/build/release}
fail() { echo "package check: $*" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_TESTS=OFF >/dev/null
ninja -C "$build" scrivlet scrivlet-testboard scrivlet-dos scrivlet_dos_files scrivlet_dos_dictionary >/dev/null
rm -f "$build"/scrivlet_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/scrivlet_*.deb)

# Control fields: the package's name, and run-time needs only.
[ "$(dpkg-deb -f "$deb" Package)" = scrivlet ] || fail "Package field"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: $depends" ;; esac
case "$depends" in *libstdc++6*) ;; *) fail "Depends lacks libstdc++6: $depends" ;; esac
case "$depends" in *wamerican*|*scowl*|*asan*|*ubsan*) fail "Depends names a build need: $depends" ;; esac

# Contents: the program directory, the links on the PATH, the manual pages,
# nothing of the build tree.
contents=$(dpkg-deb -c "$deb" | awk '{ if ($7 == "->") print $6, $7, $8; else print $6 }')
for want in \
  "./usr/bin/scrivlet -> ../lib/scrivlet/scrivlet" \
  "./usr/bin/scrivlet-testboard -> ../lib/scrivlet/scrivlet-testboard" \
  "./usr/bin/scrivlet-dos -> ../lib/scrivlet-dos/scrivlet-dos" \
  ./usr/lib/scrivlet/scrivlet ./usr/lib/scrivlet/DICT/SCRIVLET.DIC ./usr/lib/scrivlet/SCRIVLET.STR \
  ./usr/lib/scrivlet-dos/scrivlet-dos ./usr/lib/scrivlet-dos/DICT/HASH ./usr/lib/scrivlet-dos/DICT/SCRIVLET.DIC \
  ./usr/lib/scrivlet-dos/SCRIVLET.STR ./usr/lib/scrivlet-dos/SCRIVLET.HLP ./usr/lib/scrivlet-dos/CONFIG/SOCKET.DEF \
  ./usr/lib/scrivlet/CONFIG/DEFAULT.DEF ./usr/lib/scrivlet/CONFIG/SBBS.KEY ./usr/lib/scrivlet/SAMPLES/QUOTES.TXT \
  ./usr/share/man/man1/scrivlet.1 ./usr/share/man/man1/scrivlet-testboard.1 \
  ./usr/share/man/man1/scrivlet-dos.1 ./usr/share/man/man1/scrivlet-install.1; do
  grep -qxF -- "$want" <<<"$contents" || fail "missing $want"
done
grep -v '^\./usr/' <<<"$contents" | grep -q . && fail "files outside /usr: $(grep -v '^\./usr/' <<<"$contents" | head -3)"

# The sysop's files are conffiles.
conffiles=$(dpkg-deb -I "$deb" conffiles)
for want in CONFIG/DEFAULT.DEF CONFIG/LOCAL.KEY SCRIVLET.STR SCRIVLET.KEY SCRIVLET.HLP MACROS.LCL; do
  grep -qxF "/usr/lib/scrivlet/$want" <<<"$conffiles" || fail "$want is not a conffile"
done
for want in CONFIG/SOCKET.DEF CONFIG/DEFAULT.KEY SCRIVLET.STR SCRIVLET.KEY MACROS.LCL NOTAG.BBS; do
  grep -qxF "/usr/lib/scrivlet-dos/$want" <<<"$conffiles" || fail "the DOS program's $want is not a conffile"
done
echo "package: $(basename "$deb"), Depends: $depends"

if [ "$(id -u)" -ne 0 ]; then
  echo "package: not root, so not installed into a scratch root"
  exit 0
fi
# A scratch root holds only what dpkg needs to keep its records; the run-time
# libraries the package depends on live in the real root, so their check is
# waived there (--force-depends), and the installed programs run from the
# scratch root with the real root's libraries.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status"
install_deb() {
  dpkg --root="$scratch" --force-depends --force-confold --log=/dev/null -i "$deb" >"$scratch/dpkg.log" 2>&1 \
    || { cat "$scratch/dpkg.log"; fail "dpkg --root could not install the package"; }
}
install_deb
dpkg --root="$scratch" -s scrivlet | grep -qx 'Status: install ok installed' || fail "not recorded as installed"
report=$("$scratch/usr/bin/scrivlet" -f) || { echo "$report"; fail "the installed scrivlet -f failed"; }
grep -q "$scratch/usr/lib/scrivlet/CONFIG/" <<<"$report" || { echo "$report"; fail "scrivlet -f did not read the installed CONFIG/"; }
# The DOS program's check mode compiles its installed settings in place; in a
# session of its own, it asks its question of standard input, not of the
# terminal this script may run in.
report=$(setsid -w "$scratch/usr/bin/scrivlet-dos" -F </dev/null) || { echo "$report"; fail "the installed scrivlet-dos -F failed"; }
grep -q "$scratch/usr/lib/scrivlet-dos/CONFIG/" <<<"$report" || { echo "$report"; fail "scrivlet-dos -F did not read the installed CONFIG/"; }
# An upgrade keeps a sysop's edited settings.
echo 'TABSTOP: [8]' >>"$scratch/usr/lib/scrivlet/CONFIG/DEFAULT.DEF"
install_deb
tail -n 1 "$scratch/usr/lib/scrivlet/CONFIG/DEFAULT.DEF" | grep -qx 'TABSTOP: \[8\]' || fail "reinstalling lost an edited conffile"
echo "package: installed into a scratch root; its scrivlet -f and scrivlet-dos -F are clean and an edited conffile survives a reinstall"
