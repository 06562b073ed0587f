#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer and runs each
# from its seed corpus (tests/fuzz/seeds/<target>/), with the dictionary of its
# format (tests/fuzz/dicts/) and an input size that fits the format. A crash,
# a hang or a leak fails the script; the input that caused it is kept in
# <build folder>/artifacts/. At the end a table gives each target's executions and
# coverage.
#
#   FUZZ_BUDGET    seconds for the whole run, split over the targets (default 360, what CI uses)
#   FUZZ_SECONDS   seconds per target instead of the budget, for longer runs outside CI
#   FUZZ_TARGETS   the targets to run, by name (default all), e.g. "sfnt_reader woff_reader"
#   FUZZ_PARALLEL  how many targets run at once (default 1)
#   FUZZ_BUILD=0   runs the targets already built, without building
#   FUZZ_BUILD_DIR the build folder (default build-fuzz); the sanitised unit
#                  tests can share it (.ci/run builds both in build-asan)
#   JOBS           build parallelism (default: the number of processors)
#   ASAN_OPTIONS   AddressSanitizer's options (default below)
#   UBSAN_OPTIONS  UndefinedBehaviorSanitizer's options (default: a report fails the target)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
BUDGET=${FUZZ_BUDGET:-360}
PARALLEL=${FUZZ_PARALLEL:-1}
OUT=${FUZZ_BUILD_DIR:-build-fuzz}
# The sanitizer's own bookkeeping, not its checks, took most of each
# execution of the font targets: allocation stacks of 10 frames in place of 30
# (reports still name the caller), no 0xbe fill of each new block (the fill
# finds nothing by itself), and freed pages kept rather than handed back to
# the system every 5 s only to be faulted in again. Every check stays on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=10:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1}
# Undefined behaviour ends the run as a crash does: the input is kept and the
# target fails, where the sanitizer's default would print and go on.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# Per target: the largest input in bytes and the dictionaries joined for it.
# Binary formats get room for a small font (a few times the target's largest
# seed font: larger inputs only slow each execution); text formats for a small file.
declare -A MAX_LEN=(
  [base64_decode]=1024 [colr_reader]=4096 [compiled_glyph]=4096 [fea_parser]=8192
  [glif_plist]=8192 [glyphs_plist]=8192 [json_reader]=4096 [parse_project]=8192
  [project_types]=8192 [path_boolean]=4096 [scan_image]=16384 [settings_json]=4096 [sfnt_reader]=8192
  [svg_import]=8192 [typed_text]=1024 [ufo_compile]=8192 [ufo_model]=8192
  [woff2_reader]=8192 [woff_reader]=8192 [binary_import]=8192 [batch_line]=1024 [batch_paths]=1024 [loaded_font]=4096
  [variable_compile]=8192 [scan_marks]=65537 [transcription]=1024 [poster_document]=4096 [clipboard]=8192
  [update_manifest]=2048 [bridge_link]=2048 [rescue_meta]=2048 [reference_listing]=4096 [board_picture]=16384
)
# Per target: further libFuzzer options. The whole-font import covers some
# 12 000 edges per input, and the entropic schedule's bookkeeping of every
# feature then took half of each execution: the plain schedule runs it 2.5
# times as often and reaches more coverage in the same time.
# The same holds for the other targets whose inputs cover many features each
# (the batch commands, the card matcher, the feature parser, the scan
# reader): the entropic bookkeeping took 20 to 70 % of their time.
declare -A FLAGS=(
  [binary_import]="-entropic=0" [batch_line]="-entropic=0" [card_text]="-entropic=0" [fea_parser]="-entropic=0"
  [scan_marks]="-entropic=0"
)
# Per target: AddressSanitizer options added to ASAN_OPTIONS. The batch
# commands that redraw outlines call the system's lib2geom, built without frame
# pointers: the fast unwinder reads stack data as the frames above each of its
# allocations, every allocation stack came out new, and the sanitizer's stack
# store grew by some 30 MB per redraw of the font (1 GB after 20 s, the
# allocations ever slower). Two frames of allocation stack stop before the junk;
# the checks are the same, and a kept input replays with full stacks.
declare -A ASAN_EXTRA=(
  [batch_line]="malloc_context_size=2"
)
declare -A DICTS=(
  [fea_parser]="fea" [glif_plist]="xml plist ufo" [glyphs_plist]="glyphs" [json_reader]="json"
  [parse_project]="json project" [project_types]="json project" [path_boolean]="svg_path" [settings_json]="json settings"
  [svg_import]="xml svg svg_path" [ufo_compile]="xml plist ufo" [ufo_model]="xml plist ufo"
  [batch_line]="batch" [batch_paths]="batch" [lua_script]="lua_api" [variable_compile]="xml ufo"
  [poster_document]="json poster"
  [clipboard]="json project xml svg svg_path"
  [update_manifest]="json" [rescue_meta]="json" [reference_listing]="json"
)
# Per target: files of the repository and of the installed packages that are
# added to its committed seeds at run time (those no larger than its input size).
MUTATOR=tests/data/third_party/mutatorsans
GLIFS="$MUTATOR/MutatorSansLightCondensed.ufo/glyphs/*.glif tests/data/MarksKerning.ufo/glyphs/*.glif"
UFO_TEXT="$GLIFS $MUTATOR/*.designspace tests/data/MarksKerning.ufo/*.plist $MUTATOR/MutatorSansLightCondensed.ufo/*.plist"
declare -A SEED_FILES=(
  [fea_parser]="tests/data/third_party/fea/*.fea tests/data/fea/*.fea tests/data/*.fea"
  [glif_plist]="$UFO_TEXT" [ufo_model]="$UFO_TEXT" [ufo_compile]="$GLIFS"
  [svg_import]="/usr/share/icons/Adwaita/scalable/actions/*.svg"
  [binary_import]="tests/fuzz/seeds/sfnt_reader/* tests/data/import/*.ttf tests/data/import/*.otf tests/data/import/*.ttc"
  [loaded_font]="tests/fuzz/seeds/compiled_glyph/*"
  [variable_compile]="$MUTATOR/*.designspace"
)

all_targets=()
for src in tests/fuzz/*.cpp; do all_targets+=("$(basename "$src" .cpp)"); done
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"
for t in "${targets[@]}"; do
  [ -f "tests/fuzz/$t.cpp" ] || { echo "fuzz: no target named $t (tests/fuzz/$t.cpp)" >&2; exit 2; }
done

if [ -n "${FUZZ_SECONDS:-}" ]; then
  each=$FUZZ_SECONDS
else
  each=$((BUDGET * PARALLEL / ${#targets[@]}))
  [ "$each" -ge 1 ] || each=1
fi

if [ "${FUZZ_BUILD:-1}" != 0 ]; then
  # The options of the sanitised test tree, so that one tree serves both.
  CC=clang CXX=clang++ cmake -S . -B "$OUT" -G Ninja $(cat scripts/sanitized-tree.args) >/dev/null
  cmake --build "$OUT" -j "$JOBS" --target "${targets[@]/#/fuzz_}"
fi

mkdir -p "$OUT/artifacts" "$OUT/logs" "$OUT/dicts"
run_target() {
  local name=$1 log="$OUT/logs/$1.log" args=()
  mkdir -p "$OUT/corpus/$name"
  args+=(-max_total_time="$each" -max_len="${MAX_LEN[$name]:-4096}" -timeout=20 -print_final_stats=1)
  args+=(-artifact_prefix="$OUT/artifacts/$name-")
  if [ -n "${FLAGS[$name]:-}" ]; then
    # shellcheck disable=SC2206  # the options are words
    args+=(${FLAGS[$name]})
  fi
  if [ -n "${DICTS[$name]:-}" ]; then
    local dict="$OUT/dicts/$name.dict"
    : >"$dict"
    for d in ${DICTS[$name]}; do cat "tests/fuzz/dicts/$d.dict" >>"$dict"; done
    args+=(-dict="$dict")
  fi
  # New inputs go to the first folder; the seeds are only read.
  local corpora=("$OUT/corpus/$name") limit=${MAX_LEN[$name]:-4096}
  [ -d "tests/fuzz/seeds/$name" ] && corpora+=("tests/fuzz/seeds/$name")
  if [ -n "${SEED_FILES[$name]:-}" ]; then
    local extra="$OUT/seeds/$name" f
    rm -rf "$extra" && mkdir -p "$extra"
    for f in ${SEED_FILES[$name]}; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$limit" ] && cp "$f" "$extra/$(echo "$f" | tr / _)"
    done
    corpora+=("$extra")
  fi
  local asan=$ASAN_OPTIONS
  [ -n "${ASAN_EXTRA[$name]:-}" ] && asan="$asan:${ASAN_EXTRA[$name]}"
  ASAN_OPTIONS=$asan "$OUT/tests/fuzz/fuzz_$name" "${args[@]}" "${corpora[@]}" >"$log" 2>&1
}

echo "fuzz: ${#targets[@]} targets, ${each}s each, $PARALLEL at a time"
failed=()
running=()
for name in "${targets[@]}"; do
  # Wait for a free place: count the runs whose process is still there.
  while :; do
    alive=()
    for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
    running=("${alive[@]}")
    [ "${#running[@]}" -lt "$PARALLEL" ] && break
    sleep 1
  done
  rm -f "$OUT/logs/$name.rc"
  ( set +e; run_target "$name"; echo $? >"$OUT/logs/$name.rc" ) &
  running+=("$!")
done
wait

# Executions and coverage from libFuzzer's final lines: "stat::number_of_executed_units: N"
# and the last status line "#N ... cov: C ft: F corp: K/S".
# Executions a second from "stat::average_exec_per_sec"; a target below 500
# is marked slow (see SLOW_WHY for the ones known to be, with the reason).
declare -A SLOW_WHY=(
  [batch_line]="a line can be a whole-font command (zones, redraw, skeletonize, offset) that redraws every outline: 50 to 250 ms under the sanitizers, most of it in lib2geom's nearest points"
  [card_text]="each input runs the sign-line matcher, three passes of a table of signs by characters, for every text line against every line of marks and again in the checks"
  [grid_sheet]="a picture whose corners pass for the four markers has all 135 cells of the sheet read, each inked cell traced, vectorised and, one input in two, thinned to strokes: up to 1.5 s"
  [scan_marks]="every mark of a page of up to 256 x 256 pixels is traced and vectorised by both engines"
  [fea_parser]="each input, up to 8 KB, is parsed, validated and printed with and without a glyph map, and its printed text parsed again"
  [specimen_text]="each input names the fixed marks afresh: the matcher measures the strokes of every line of marks before it places the text"
)
printf '\n%-16s %12s %8s %8s %8s %14s  %s\n' target executions "exec/s" cov features corpus result
for name in "${targets[@]}"; do
  log="$OUT/logs/$name.log"
  rc=$(cat "$OUT/logs/$name.rc" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  status=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$status")
  result=ok
  if [ -n "$rate" ] && [ "$rate" -lt 500 ]; then result="ok, slow: ${SLOW_WHY[$name]:-below 500 a second}"; fi
  if [ "$rc" -ne 0 ]; then result="FAILED (see $log)"; failed+=("$name"); fi
  printf '%-16s %12s %8s %8s %8s %14s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo
  for name in "${failed[@]}"; do
    echo "=== $name"
    grep -E 'ERROR|SUMMARY|Test unit written|artifact' "$OUT/logs/$name.log" | head -n 20 || tail -n 20 "$OUT/logs/$name.log"
  done
  exit 1
fi
