#!/usr/bin/env bash
# Builds the editor and opens it in this terminal on a sample message, as the
# sysop at the console.  When the editor ends, shows what it left for the
# board: the exit code, the message file and the result file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# What the build needs, and the word list the spell checker's dictionary is
# made from; installed when missing and we may.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/share/dict/american-english ] || need+=(wamerican)
[ -d /usr/share/dict/scowl ] || need+=(scowl)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "Missing: ${need[*]}.  Install with: sudo apt-get install ${need[*]}" >&2
    command -v cmake >/dev/null && command -v ninja >/dev/null || exit 1
  fi
fi
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_TESTS=OFF >/dev/null
ninja -C "$root/build/release" scrivlet scrivlet-testboard >/dev/null
sample="$root/build/sample"
mkdir -p "$sample"
# What a board leaves in the node directory: the caller record and the
# message being answered or written.
printf 'Trying Scrivlet\r\nAll\r\n1\r\nSysop\r\nTest Sysop\r\n100\r\n0\r\n' >"$sample/EDITOR.INF"
# The message being answered, for the quoter (type /Q on a line of its own).
cp "$root/dist/SAMPLES/QUOTES.TXT" "$sample/QUOTES.TXT"
# A message that shows the writing aids: the spell checker stops at the
# slip in its second line.
[ -f "$sample/MSGTMP" ] || printf '%s\r\n' \
  'Welcome!  Write below, then press Escape and S to save.' \
  'Type /CHECK on a line of its own to check the spelling of this mesage,' \
  '/Q to quote the message you are answering, and /HELP for help.' >"$sample/MSGTMP"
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
# The message is code page 437, as the board stores it; a UTF-8 terminal is
# shown its characters.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8* | *UTF8* | *utf-8*) iconv -f CP437 -t UTF-8 "$sample/MSGTMP" 2>/dev/null || cat "$sample/MSGTMP" ;;
  *) cat "$sample/MSGTMP" ;;
esac
echo "----"
for result in RESULT.ED FEDIT.INF; do
  [ -f "$sample/$result" ] && { echo "$result:"; od -c "$sample/$result" | head -5; }
done
exit 0
