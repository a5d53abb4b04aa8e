#!/usr/bin/env bash
# Installs what is needed, builds, starts a private PostgreSQL and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
bash scripts/build.sh
BUILD_DIR=${QUELVO_BUILD_DIR:-build}

PGDIR=$(mktemp -d /tmp/quelvo-pg.XXXXXX)
ROOT=$(pwd)
trap 'bash "$ROOT/scripts/pg-server.sh" stop "$PGDIR"' EXIT
eval "$(bash scripts/pg-server.sh start "$PGDIR")"
export QUELVO_PG_REQUIRED=1
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/quelvo-xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"

cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
