#!/usr/bin/env bash
# Builds every font source of tests/data (UFO, designspace, .glyphs,
# .glyphspackage, .quillora) through the headless command line into a folder,
# and writes the sha256 sum of every font made to SUMS in that folder.
#
# For each source: a TTF and an OTF of every master, the variable font when it
# has axes and two masters, and a TTF and an OTF of the first master with a
# palette and colour layers given by a Lua run. A build the program refuses
# is listed in FAILED with its message instead. Two runs of two trees give
# lists that compare with `diff`.
#
#   scripts/build-fixture-fonts.sh <output folder> [quillora binary] [jobs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-fixture-fonts.sh <output folder> [quillora binary] [jobs]}
bin=${2:-$root/build/app/quillora}
jobs=${3:-4}
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/fonts" "$out/work"
mkdir -p "$out/fonts" "$out/work"

# The end of a run's messages, the output folder written OUT so that two
# runs compare.
said() { sed "s|$2|OUT|g" "$1" | tail -c 300 | tr '\n' ' '; }
export -f said

# One source: its masters read by a first Lua run, then one batch run per font
# (a batch stops at its first failure, and each build must be tried).
build_one() {
  local bin=$1 out=$2 data=$3 source=$4
  local rel=${source#"$data"/}
  local stem=${rel//\//_}
  local work=$out/work/$stem
  mkdir -p "$work"
  printf 'for _, m in ipairs(masters()) do print(m.id) end\nprint("axes", #font.axes)\n' >"$work/masters.lua"
  if ! "$bin" --lua "$work/masters.lua" "$source" "$work/masters.quillora" >"$work/masters.txt" 2>"$work/masters.err"; then
    echo "$rel: cannot read: $(said "$work/masters.err" "$out")" >>"$work/failed"
    return 0
  fi
  local axes masters=()
  axes=$(sed -n 's/^axes\t//p' "$work/masters.txt")
  mapfile -t masters < <(grep -v "^axes	" "$work/masters.txt")
  local i=0 kind name
  for m in "${masters[@]}"; do
    for kind in ttf otf; do
      name="$stem.m$i.$kind"
      printf 'master %s\nexport %s %s\n' "$m" "$kind" "$name" >"$work/$name.txt"
      "$bin" --batch "$source" "$work/$name.txt" "$out/fonts" >"$work/$name.log" 2>&1 ||
        echo "$rel: $name: $(said "$work/$name.log" "$out")" >>"$work/failed"
    done
    i=$((i + 1))
  done
  if [ "${axes:-0}" -gt 0 ] && [ "${#masters[@]}" -ge 2 ]; then
    name="$stem.variable.ttf"
    printf 'export variable %s\n' "$name" >"$work/$name.txt"
    "$bin" --batch "$source" "$work/$name.txt" "$out/fonts" >"$work/$name.log" 2>&1 ||
      echo "$rel: $name: $(said "$work/$name.log" "$out")" >>"$work/failed"
  fi
  # The colour fonts: the first glyphs with outlines become the layers of the
  # first glyph with a character, in two palettes of three colours.
  cat >"$work/color.lua" <<EOF
local first = font.masters[1].id
local drawn = {}
for _, name in ipairs(font.glyphs) do
  local l = layer(name, first)
  if l and l.contours and #l.contours > 0 then drawn[#drawn + 1] = name end
  if #drawn == 4 then break end
end
if #drawn < 4 then print("no colour") return end
set_palette({"#ff0000", "#00ff0080", {0, 0, 255}}, 1)
set_palette({"#101010", "#202020", "#303030"}, 2)
set_color_layers(drawn[1], {{glyph = drawn[2], color = 0}, {glyph = drawn[3], color = 2},
                            {glyph = drawn[4], color = "foreground"}})
export_ttf("$work/$stem.color.ttf")
export_otf("$work/$stem.color.otf")
EOF
  "$bin" --lua "$work/color.lua" "$source" "$work/color.quillora" >"$work/color.log" 2>&1 ||
    echo "$rel: colour: $(said "$work/color.log" "$out")" >>"$work/failed"
  mv "$work/$stem".color.* "$out/fonts/" 2>/dev/null || true
}
export -f build_one

data=$root/tests/data
find "$data" \( -name '*.ufo' -o -name '*.designspace' -o -name '*.glyphs' -o -name '*.glyphspackage' \
  -o -name '*.quillora' \) -prune -print | LC_ALL=C sort >"$out/sources"
xargs -a "$out/sources" -d '\n' -P "$jobs" -I{} bash -c 'build_one "$@"' _ "$bin" "$out" "$data" {}

cat "$out"/work/*/failed 2>/dev/null | LC_ALL=C sort >"$out/FAILED" || true
(cd "$out/fonts" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum) >"$out/SUMS"
rm -rf "$out/work"
echo "$(wc -l <"$out/SUMS") fonts, $(wc -l <"$out/FAILED") refused, from $(wc -l <"$out/sources") sources: $out/SUMS"
