#!/usr/bin/env bash
# The thread check: builds the libraries and the test programs of the areas
# that run threads with ThreadSanitizer and runs their tests (no oracles, no
# window tests, no slow tests). A reported race fails the run.
#   BUILD_DIR     the build folder (default build-tsan)
#   JOBS          build and test parallelism (default: the number of processors)
#   TSAN_AREAS    the test areas to build and run (default below)
#   TSAN_OPTIONS  ThreadSanitizer's options (default below)
# Extra arguments go to ctest (for instance: scripts/tsan.sh -R ThreadPool).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}
# platform: the thread pool and channels; compiler: its parallel passes;
# binary: compiled-font import on helper threads; app: the preview and export
# workers and background jobs; spacing: the pair scan; lua: the watchdog;
# build: the masters built on helper threads; poster: text frames laid out
# on several threads while the caption faces load once; formats: a Glyphs
# file's entries parsed and its layers converted on helper threads.
AREAS=${TSAN_AREAS:-"platform compiler binary app spacing lua build poster lab cardreader scan formats"}
# Any report ends the test that raised it; the suppressions file holds only
# races inside outside libraries, each with the reason it cannot reach our data.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$PWD/scripts/tsan.supp}

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$BUILD_DIR" -G Ninja -DQUILLORA_TSAN=ON -DQUILLORA_BENCH=OFF \
  -DQUILLORA_ORACLE_TESTS=OFF -DQUILLORA_GUI_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
targets=()
labels=()
for area in $AREAS; do
  targets+=("test_$area")
  labels+=("$area")
done
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
pattern="^($(IFS='|'; echo "${labels[*]}"))\$"
# Two watchdog tests stop a Lua loop with a signal to the script's thread.
# ThreadSanitizer holds a signal back until the thread enters a function it
# intercepts, which a loop inside the (uninstrumented) Lua library never does:
# under it they never end. The watchdog's other tests run.
held_signals="^ScriptRun[.](RealClockWatchdogReachesEveryExecutingThread|StopFlagEndsTheRun)\$"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" -L "$pattern" -LE slow -E "$held_signals" "$@"
