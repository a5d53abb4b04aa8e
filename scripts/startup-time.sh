#!/usr/bin/env bash
# Start-up time of the terminal on the demo shop: from starting the process to the log-in prompt mapped
# on the screen, N runs (default 5), each phase shown for the last run. The terminal measures its own
# phases (QUELVO_MEDE_INICIO) and ends once the prompt is mapped; the time before main is the script's
# clock against the program's. Without a display the offscreen platform is used (no X server round trips).
# Usage: bash scripts/startup-time.sh [RUNS]   (after scripts/build.sh; QUELVO_BUILD_DIR as for the others)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath -m "${QUELVO_BUILD_DIR:-build}")
RUNS=${1:-5}
DIR=${QUELVO_STARTUP_DIR:-/tmp/quelvo-startup-demo}
[ -f "$DIR/dblocal.db" ] || "$BUILD_DIR/src/tools/quelvoctl" demo "$DIR" >/dev/null
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
cd "$DIR"
totals=()
for i in $(seq "$RUNS"); do
  t0=$(date +%s%6N)
  out=$(QUELVO_MEDE_INICIO=1 "$BUILD_DIR/src/app/quelvo" 2>&1 >/dev/null || true)
  t1=$(sed -n 's/^relogio //p' <<<"$out")
  [ -n "$t1" ] || { echo "the terminal did not reach the log-in prompt:"; echo "$out"; exit 1; }
  total=$(( (t1 - t0) / 1000 ))
  totals+=("$total")
  echo "run $i: ${total} ms to the log-in prompt (platform ${QT_QPA_PLATFORM:-default})"
done
echo "phases of the last run (ms since main; the rest of the total is before main: exec, loading):"
grep '^fase' <<<"$out"
printf '%s\n' "${totals[@]}" | sort -n | awk '{a[NR]=$1} END {print "median: " a[int((NR+1)/2)] " ms of " NR " runs"}'
