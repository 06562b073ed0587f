#!/usr/bin/env bash
# Checks the direction of the #include lines between the libraries, under app/
# and under core/.
#
# The libraries, lowest first (DESIGN.md, docs/architecture.md):
#   base  <-  platform  <-  ufo  <-  compiler  <-  core  <-  app
# A library includes its own files and those of the libraries below it, never
# one above: base/ includes only itself, the compiler nothing of core/, and
# nothing below app/ includes app/.
#
# Under app/, the rooms:
#   app/ui  ->  logic rooms  ->  app/services  ->  app/shell  ->  core
# A file may include its own layer and the layers below it, never one above:
#   - a logic room (app/edit, app/fontview, app/commands, app/jobs, app/headless,
#     app/program and every other folder of app/ that is none of the ones
#     below) never includes app/ui; app/program, the program entry that runs
#     a headless command or opens the window, is the logic room no other
#     includes;
#   - the shell (app/shell, with the look in app/theme and the built-in files in
#     app/resources) holds the application's state and runs none of the work
#     above it: of a logic room, of app/ui or of app/services it includes only
#     a state header (a file named *state.h: data types, no work and no
#     painting), whose types AppState and the documents hold; where one of
#     its paths needs a service's work it calls a hook that the service sets
#     as it starts (app/shell/rescue_hooks.h);
#   - the services (app/services) include no view at all;
#   - app/gui (SDL2, OpenGL, the ImGui back ends) is included only by itself:
#     the program opens it as a module.
#
# Under core/, the floors (docs/architecture.md has one line per folder): a
# folder includes its own files and the folders of lower floors, never one of
# its own floor or above; core/ never includes app/. A folder of core/ that
# has no floor here fails, so a new folder is given its place.
#
# Prints file:line and the include for every include against the direction and
# exits 1 if there is one.
# An include is read by the first folder of its path (base/, platform/, ufo/,
# compiler/, core/, app/); one that names none of them is a file of its own
# folder or an outside library's.
# A source file left loose at app/'s top (beside its CMakeLists.txt) or at
# core/'s top fails too.
set -euo pipefail
cd "$(dirname "$0")/.."

# Includes allowed against the direction, one "file -> included" pair a line
# (shell patterns) with a comment above each saying why; none today.
allowed=()

# The layer of a file under app/ into $layer: 1 shell, 2 services, 3 logic
# room, 4 ui, 5 gui, 0 a loose file at app/'s top.
layer_of() {
  case $1 in
    app/shell/* | app/theme/* | app/resources/*) layer=1 ;;
    app/services/*) layer=2 ;;
    app/ui/*) layer=4 ;;
    app/gui/*) layer=5 ;;
    app/*/*) layer=3 ;;
    *) layer=0 ;;
  esac
}

is_allowed() {
  local file=$1 target=$2 entry from to
  for entry in "${allowed[@]}"; do
    from=${entry%% -> *}
    to=${entry#* -> }
    # shellcheck disable=SC2053  # the entries are patterns
    [[ $file == $from && $target == $to ]] && return 0
  done
  return 1
}

# Every #include "…" under a folder as "file<TAB>line<TAB>included path", in
# file and line order.
includes_under() {
  local hit file rest line text
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ \"([^\"]*)\" ]] || continue
    printf '%s\t%s\t%s\n' "$file" "$line" "${BASH_REMATCH[1]}"
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" | sort -t: -k1,1 -k2,2n)
}

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

# The rank of a library by its folder into $rank, lowest 1; 0 for a path that
# names none.
libraries=(base platform ufo compiler core app)
rank_of() {
  local i
  rank=0
  for i in "${!libraries[@]}"; do
    if [ "${1%%/*}" = "${libraries[$i]}" ]; then
      rank=$((i + 1))
      return
    fi
  done
}

for lib in "${libraries[@]}"; do
  [ -d "$lib" ] || fail "$lib" "a library folder is missing: the list here names it"
done
# A folder at the top holding sources that is not in the list fails, so a new
# library is given its place.
while IFS= read -r dir; do
  name=${dir#./}
  case $name in tests | bench | build* | scripts | cmake | docs | .*) continue ;; esac
  rank_of "$name/"
  [ "$rank" = 0 ] && fail "$name" "a folder of sources that is no library here: give it its place among the libraries"
done < <(find . -mindepth 1 -maxdepth 1 -type d -exec sh -c 'find "$1" \( -name "*.h" -o -name "*.cpp" \) -print -quit | grep -q .' _ {} \; -print | sort)

for lib in base platform ufo compiler core; do
  rank_of "$lib/"
  from=$rank
  while IFS=$'\t' read -r file line target; do
    rank_of "$target"
    to=$rank
    [ "$to" = 0 ] && continue
    # core/ including app/ is told below with core/'s floors.
    [ "$lib" = core ] && [ "$to" = 6 ] && continue
    is_allowed "$file" "$target" && continue
    if [ "$to" -gt "$from" ]; then
      fail "$file:$line" "#include \"$target\": $lib/ includes only ${libraries[*]:0:$from}, and ${target%%/*}/ stands above it"
    fi
  done < <(includes_under "$lib")
done

while IFS=$'\t' read -r file line target; do
  layer_of "$file"
  from=$layer
  case $target in app/*) ;; *) continue ;; esac
  layer_of "$target"
  to=$layer
  is_allowed "$file" "$target" && continue
  why=""
  if [ "$to" = 5 ] && [ "$from" != 5 ]; then
    why="only app/gui includes app/gui (the program opens it as a module)"
  elif [ "$from" = 1 ] && [ "$to" -ge 3 ]; then
    [[ $target == *state.h ]] || why="the shell includes no view, only a view's state header"
  elif [ "$from" = 1 ] && [ "$to" = 2 ]; then
    [[ $target == *state.h ]] || why="the shell includes of the services only their state headers"
  elif [ "$from" = 2 ] && [ "$to" -ge 3 ]; then
    why="the services include no view"
  elif [ "$from" = 3 ] && [ "$to" = 4 ]; then
    why="a logic room never includes app/ui"
  fi
  [ -n "$why" ] && fail "$file:$line" "#include \"$target\": $why"
done < <(includes_under app)

while IFS= read -r loose; do
  fail "$loose" "a file loose at app/'s top: it belongs in a room"
done < <(find app -maxdepth 1 -type f ! -name CMakeLists.txt | sort)

# The floor of a folder of core/ into $floor, 0 for a folder without one.
# Lowest first; a folder stands on the floors below its own.
floor_of() {
  case $1 in
    common | unicode | harfbuzz_on_first_use) floor=1 ;;
    model | bidi) floor=2 ;;
    json) floor=3 ;;
    outline) floor=4 ;;
    binary | stroke | seam | ink | modules | lib2geom | clipper) floor=5 ;;
    glyphdata | redraw) floor=6 ;;
    spacing | scan | project | interpolation | preview) floor=7 ;;
    features | poster | rules) floor=8 ;;
    formats | inflate | grid | board | specimen) floor=9 ;;
    fontbuild | effects | cardreader) floor=10 ;;
    batch) floor=11 ;;
    lua) floor=12 ;;
    *) floor=0 ;;
  esac
}

for dir in core/*/; do
  name=${dir#core/}
  name=${name%/}
  floor_of "$name"
  [ "$floor" = 0 ] && fail "core/$name" "a folder of core/ without a floor: give it one here and in docs/architecture.md"
done

while IFS=$'\t' read -r file line target; do
  is_allowed "$file" "$target" && continue
  shown=$target
  case $target in
    app/*)
      fail "$file:$line" "#include \"$target\": core/ never includes app/"
      continue
      ;;
    core/*) target=${target#core/} ;;
    */*) ;;
    *) continue ;;
  esac
  from_dir=${file#core/}
  from_dir=${from_dir%%/*}
  to_dir=${target%%/*}
  [ "$from_dir" = "$to_dir" ] && continue
  [ -d "core/$to_dir" ] || continue  # another library (base/, platform/, ufo/, compiler/)
  floor_of "$from_dir"
  from=$floor
  floor_of "$to_dir"
  to=$floor
  [ "$from" = 0 ] || [ "$to" = 0 ] && continue  # reported above
  if [ "$to" -ge "$from" ]; then
    fail "$file:$line" "#include \"$shown\": core/$from_dir (floor $from) includes only lower floors, and core/$to_dir is on floor $to"
  fi
done < <(includes_under core)

while IFS= read -r loose; do
  fail "$loose" "a file loose at core/'s top: it belongs in a folder"
done < <(find core -maxdepth 1 -type f ! -name CMakeLists.txt | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures place(s) against the direction of the libraries, the rooms or the floors" >&2
  exit 1
fi
echo "check-layers: the libraries include only those below them, the includes under app/ follow the direction of the rooms, those under core/ the order of its floors"
