#!/usr/bin/env bash
# Builds the editor and starts it in this terminal on a sample message.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_TESTS=OFF >/dev/null
ninja -C "$root/build/release" scrivlet
sample="$root/build/sample"
mkdir -p "$sample"
[ -f "$sample/MSGTMP" ] || printf 'Hello from Scrivlet.\r\n' >"$sample/MSGTMP"
exec "$root/build/release/app/scrivlet" "$sample/MSGTMP" 80 24 200 "$@"
