#!/usr/bin/env bash
# Builds every fuzz target of tests/fuzz with clang and libFuzzer and runs each
# for FUZZ_SECONDS (default 30). A crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
SECONDS_EACH=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUILLORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
mkdir -p build-fuzz/corpus
for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "build-fuzz/corpus/$name"
  echo "fuzz: $name for ${SECONDS_EACH}s"
  "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=0 "build-fuzz/corpus/$name" 2>&1 | tail -n 3
  test "${PIPESTATUS[0]}" -eq 0
done
