#!/usr/bin/env bash
# Builds Quillora and runs the test suite. Extra arguments go to ctest
# (for instance: scripts/test.sh -L model).
#   BUILD_DIR   the build folder (default build)
#   CMAKE_ARGS  extra options for cmake
#   JOBS        build and test parallelism (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "$@"
