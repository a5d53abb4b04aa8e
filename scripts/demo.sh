#!/usr/bin/env bash
# Installs what is needed, builds, prepares a demo working folder (./demo by default) and starts the
# terminal in it, with the tax authority simulator (SIMULAÇÃO, homologation only) beside it for as long
# as the terminal runs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/install.sh
bash scripts/build.sh
BUILD_DIR=$(realpath -m "${QUELVO_BUILD_DIR:-build}")
DEMO_DIR=$(realpath -m "${1:-$ROOT/demo}")
"$BUILD_DIR/src/tools/quelvoctl" demo "$DEMO_DIR"

"$BUILD_DIR/src/tools/quelvoctl" sefaz "$DEMO_DIR" >"$DEMO_DIR/simulador-sefaz.log" 2>&1 &
SEFAZ_PID=$!
trap 'kill "$SEFAZ_PID" 2>/dev/null || true' EXIT
sleep 0.5
if kill -0 "$SEFAZ_PID" 2>/dev/null; then
  echo "SIMULAÇÃO: simulador da SEFAZ em execução (registro em $DEMO_DIR/simulador-sefaz.log)"
else
  echo "O simulador da SEFAZ não iniciou; as NFC-e sairão em contingência:" >&2
  cat "$DEMO_DIR/simulador-sefaz.log" >&2 || true
fi

cd "$DEMO_DIR"
"$BUILD_DIR/src/app/quelvo"
