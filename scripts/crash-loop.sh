#!/usr/bin/env bash
# The long run of the kill test: mvdb killed with SIGKILL at random moments during backup,
# restore, compact, repair and import, ROUNDS times each (default 200), after a build. The test
# suite runs the same loop a few times per command; this is the one to run before a release.
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS="${1:-200}"
cmake --build build --target tst_mvdbmaintenance mvdb
MV_CRASH_ROUNDS="$ROUNDS" QT_QPA_PLATFORM=offscreen LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 TZ=UTC \
  MV_PROGRAM_BIN="$PWD/build/bin" build/tests/tst_mvdbmaintenance killedAtAnyMoment aFullDisk
