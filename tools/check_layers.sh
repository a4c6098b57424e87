#!/usr/bin/env bash
# Includes point down the layers: a room may include itself and the rooms
# listed for it below, never a room above it.  Prints every include that
# points the wrong way and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [platform]="platform"
  [util]="platform util"
  [core]="platform util core"
  [config]="platform util config"
  [link]="platform util link"
  [term]="platform util core config term"
  [aids]="platform util core config link term dos aids"
  [dos]="platform util core config link term dos"
  [install]="platform util core config link term dos install"
  [app]="platform util core config link term aids app"
  [dosapp]="platform util core config link term aids dos app dosapp"
)

bad=0
for room in "${!allowed[@]}"; do
  [ -d "$room" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$hit")
    case " ${allowed[$room]} " in
      *" $target "*) ;;
      *) echo "upward include: $hit ($room may not include $target/)"; bad=1 ;;
    esac
  done < <(grep -HnE '^\s*#\s*include "[a-z_]+/' "$room"/*.h "$room"/*.cpp 2>/dev/null || true)
done
exit $bad
