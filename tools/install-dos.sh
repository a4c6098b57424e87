#!/usr/bin/env bash
# Builds the DOS program and installs its program directory where a board
# starts it from:
#
#   tools/install-dos.sh DIRECTORY        (for example /srv/bbs/scrivlet)
#
# DIRECTORY receives scrivlet-dos, CONFIG/ (the settings and key files),
# DICT/ (the dictionary), SCRIVLET.STR, SCRIVLET.KEY, SCRIVLET.HLP,
# MACROS.LCL and NOTAG.BBS.  Run it again to update: the program and the
# dictionary are replaced, the files a sysop edits are kept.  The build is
# the Release build of tools/run.sh (build/release).
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: tools/install-dos.sh DIRECTORY" >&2
  exit 2
fi
target=$(realpath -m -- "$1")
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/release"
# What the build needs, and the word list the dictionary is packed from;
# installed when missing and we may.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/share/dict/american-english ] || need+=(wamerican)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "Missing: ${need[*]}.  Install with: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_TESTS=OFF >/dev/null
ninja -C "$build" scrivlet-dos scrivlet_dos_files scrivlet_dos_dictionary >/dev/null
# The install step of the build, for the DOS program's part alone, into the
# directory named (what `cmake --install` does, with that directory).
cmake -DCMAKE_INSTALL_COMPONENT=dos -DSCRIVLET_DOS_DIR="$target" -P "$build/cmake_install.cmake"
cat <<TEXT

The DOS program is in $target.
A board starts it in the node directory that holds EDITOR.INF, handing the
caller over as COM1, for example a telnet caller on descriptor 5:

  cd /srv/bbs/node1
  SCRIVLET_COM1=telnet:5 $target/scrivlet-dos /srv/bbs/node1/MSGTMP 79 25 0 -SET:SOCKET

The user the board runs it as needs write access to $target.
See the README's section "The DOS build" for the other kinds of caller.
TEXT
