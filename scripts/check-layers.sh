#!/usr/bin/env bash
# Checks that the #include lines under app/ follow the direction of the rooms:
#   app/ui  ->  logic rooms  ->  app/services  ->  app/shell  ->  core
# A file may include its own layer and the layers below it, never one above:
#   - a logic room (app/edit, app/fontview, app/commands, app/jobs, app/headless
#     and every other folder of app/ that is none of the ones below) never
#     includes app/ui;
#   - the shell (app/shell, with the look in app/theme and the built-in files in
#     app/resources) includes no view: of a logic room or of app/ui only a view's
#     state header (a file named *state.h), which AppState holds;
#   - the services (app/services) include no view at all;
#   - app/gui (SDL2, OpenGL, the ImGui back ends) is included only by itself:
#     the program opens it as a module.
# Prints file:line and the include for every include against the direction and
# exits 1 if there is one.
# A source file left loose at app/'s top (beside its CMakeLists.txt) fails too.
set -euo pipefail
cd "$(dirname "$0")/.."

# Includes that run against the direction today and that moving files cannot
# mend; each needs code to move between rooms. One "file -> included" pair a
# line (shell patterns), a comment above each group saying why it remains.
allowed=(
  # The program entry runs the headless commands.
  "app/shell/entry.cpp -> app/headless/*"
  # The menu model (MenuCtx, MenuPath) still lives with the menus in app/ui;
  # AppState keeps the menu search's state in it, the command tables are
  # menu entries, and opening refreshes the recent-files menu.
  "app/shell/app_state.h -> app/ui/menus.h"
  "app/shell/opening.cpp -> app/ui/menus.h"
  "app/commands/commands.h -> app/ui/menus.h"
  # These commands still paint their own submenu bodies and labels with the
  # widget kit; their painting belongs in app/ui/menus.
  "app/commands/backgrounds.cpp -> app/ui/menu_bodies.h"
  "app/commands/contours.cpp -> app/ui/widgets.h"
  "app/commands/selected_glyphs.cpp -> app/ui/widgets.h"
  # AppState holds by value state declared in a view's painting or a logic
  # room's header that is not yet a state header of its own: the glyph mesh
  # cache, the handwritten-font dialog's choices, the screen renderer's state,
  # the canvas frame's state and the pair scan's job.
  "app/shell/app_state.h -> app/ui/glyph_mesh.h"
  "app/shell/app_state.h -> app/ui/dialogs/handwritten_font.h"
  "app/shell/app_state.h -> app/ui/preview/screen_rendering.h"
  "app/shell/app_state.h -> app/edit/canvas_frame.h"
  "app/shell/app_state.h -> app/jobs/pair_scan.h"
  "app/shell/editor_state.h -> app/edit/line_layout.h"
  # AppState holds every service's state by value, and the document, undo and
  # save paths start the services (rescue copies, crash reports, font facts,
  # the preview build) directly.
  "app/shell/app_state.h -> app/services/*"
  "app/shell/documents.h -> app/services/preview_build.h"
  "app/shell/documents.cpp -> app/services/*"
  "app/shell/saving.cpp -> app/services/rescue.h"
  "app/shell/undo.cpp -> app/services/crash_reports.h"
  # The filter preview keys its cache on the editor's state; the ghost cache
  # keeps its outlines as glyph meshes; a rescue copy reports on the status line.
  "app/services/filter_preview.h -> app/edit/editor_state.h"
  "app/services/ghost_cache.h -> app/ui/glyph_mesh.h"
  "app/services/rescue.cpp -> app/ui/status_line.h"
)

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

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ \"([^\"]*)\" ]] || continue
  target=${BASH_REMATCH[1]}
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
    why="the shell includes no service"
  elif [ "$from" = 2 ] && [ "$to" -ge 3 ]; then
    why="the services include no view"
  elif [ "$from" = 3 ] && [ "$to" = 4 ]; then
    why="a logic room never includes app/ui"
  fi
  [ -n "$why" ] && fail "$file:$line" "#include \"$target\": $why"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' app | sort -t: -k1,1 -k2,2n)

while IFS= read -r loose; do
  fail "$loose" "a file loose at app/'s top: it belongs in a room"
done < <(find app -maxdepth 1 -type f ! -name CMakeLists.txt | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures place(s) against the direction of the rooms" >&2
  exit 1
fi
echo "check-layers: the includes under app/ follow the direction of the rooms"
