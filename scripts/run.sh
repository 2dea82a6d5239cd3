#!/usr/bin/env bash
# Installs what is missing, builds Dorvane in build/release and starts it.
# Arguments are passed to the program (files and folders to hash).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
exec build/release/bin/dorvane "$@"
