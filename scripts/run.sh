#!/usr/bin/env bash
# Builds Quillora and starts it; arguments go to the program (a file to open,
# --help, a headless command…).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target quillora
exec ./build/app/quillora "$@"
