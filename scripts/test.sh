#!/usr/bin/env bash
# Builds Memvora and runs every test (offscreen, in parallel).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
