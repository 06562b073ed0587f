#!/usr/bin/env bash
# Runs a link command with some shared libraries replaced by static archives.
#   link_with_archives.sh MAP LINK-COMMAND...
# Each line of MAP is a shared library's path followed by the archives that
# replace it (the archive of the library and those of its own libraries); an
# argument equal to a mapped path becomes those archives. Every other argument
# passes unchanged.
set -euo pipefail
map=$1
shift
declare -A swap
while read -r shared archives; do
  [[ -n "$shared" ]] && swap[$shared]=$archives
done <"$map"
args=()
for a in "$@"; do
  if [[ -n "${swap[$a]+set}" ]]; then
    read -r -a parts <<<"${swap[$a]}"
    args+=("${parts[@]}")
  else
    args+=("$a")
  fi
done
exec "${args[@]}"
