#!/usr/bin/env bash
# Installs what is needed, builds, prepares a demo working folder (./demo by default) and starts the
# terminal in it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/install.sh
bash scripts/build.sh
BUILD_DIR=$(realpath -m "${QUELVO_BUILD_DIR:-build}")
DEMO_DIR=${1:-$ROOT/demo}
"$BUILD_DIR/src/tools/quelvoctl" demo "$DEMO_DIR"
cd "$DEMO_DIR"
exec "$BUILD_DIR/src/app/quelvo"
