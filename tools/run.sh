#!/usr/bin/env bash
# Builds the editor and opens it in this terminal on a sample message, as the
# sysop at the console.  When the editor ends, shows what it left for the
# board: the exit code, the message file and the result file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_TESTS=OFF >/dev/null
ninja -C "$root/build/release" scrivlet scrivlet-testboard >/dev/null
sample="$root/build/sample"
mkdir -p "$sample"
# What a board leaves in the node directory: the caller record and the
# message being answered or written.
printf 'Trying Scrivlet\r\nAll\r\n1\r\nSysop\r\nTest Sysop\r\n100\r\n0\r\n' >"$sample/EDITOR.INF"
# The message being answered, for the quoter (type /Q on a line of its own).
cp "$root/dist/SAMPLES/QUOTES.TXT" "$sample/QUOTES.TXT"
[ -f "$sample/MSGTMP" ] || printf 'Hello from Scrivlet.  Type below, then press Esc and S to save.\r\n' >"$sample/MSGTMP"
# Result files are the editor's answer to this run alone.
rm -f "$sample/RESULT.ED" "$sample/FEDIT.INF"
status=0
"$root/build/release/app/scrivlet" "$sample/MSGTMP" -dir:"$sample" "$@" || status=$?
case $status in
  0) echo "Saved (exit code 0).  The board would now post $sample/MSGTMP:" ;;
  1) echo "Not saved (exit code 1).  The message file is as it was:" ;;
  *) echo "Exit code $status."; exit "$status" ;;
esac
echo "----"
cat "$sample/MSGTMP"
echo "----"
for result in RESULT.ED FEDIT.INF; do
  [ -f "$sample/$result" ] && { echo "$result:"; od -c "$sample/$result" | head -5; }
done
exit 0
