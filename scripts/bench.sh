#!/usr/bin/env bash
# Builds, prepares 500,000-product stores on SQLite and on a private PostgreSQL, runs the look-up benchmark;
# times Enter in the item field through the item-entry engine on the same stores; then times the recording
# of a 200-line sale and runs four terminals recording at once.
#   QUELVO_BENCH_CACHE     where the SQLite store is kept between runs (default /tmp/quelvo-bench)
#   QUELVO_BENCH_PRODUCTS  products in each store (default 500000)
#   QUELVO_BENCH_MIN_TIME  seconds each measurement runs at least (default 0.5)
#   QUELVO_BENCH_ENGINES   "sqlite pg" (default), or one of them
#   QUELVO_BENCH_SUITES    "lookup entry recording concurrency" (default), or some of them
#   QUELVO_BENCH_NO_BUILD  set to 1 to run what is already built (the caller built the bench targets)
#   QUELVO_BENCH_SECONDS   how long the terminals record at once (default 60)
# Extra arguments go to the look-up benchmark (e.g. --benchmark_filter=barcode).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${QUELVO_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
CACHE=${QUELVO_BENCH_CACHE:-/tmp/quelvo-bench}
COUNT=${QUELVO_BENCH_PRODUCTS:-500000}
MIN_TIME=${QUELVO_BENCH_MIN_TIME:-0.5}
ENGINES=${QUELVO_BENCH_ENGINES:-sqlite pg}
SUITES=${QUELVO_BENCH_SUITES:-lookup entry recording concurrency}
SEED=1
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

if [ "${QUELVO_BENCH_NO_BUILD:-0}" != 1 ]; then bash scripts/build.sh; fi
QUELVOCTL=$BUILD_DIR/src/tools/quelvoctl
BENCH=$BUILD_DIR/bench/bench_product_lookup
[ -x "$BENCH" ] || { echo "bench_product_lookup was not built (is libbenchmark-dev installed?)" >&2; exit 1; }
mkdir -p "$CACHE"
suite() { [[ " $SUITES " == *" $1 "* ]]; }
# The suites that need the 500,000-product stores.
stores() { suite lookup || suite entry; }

# A store is rebuilt when what decides its contents changes: the generator, the product table, the DDL.
stamp=$(cat src/tools/catalogue_generator.cpp src/store/catalogue_products.cpp src/store/dialect.cpp \
          src/store/schema.cpp | sha256sum | cut -c1-16)

# Seconds a command takes, printed after its own output.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" || return $?
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.1f}')"
}

if stores && [[ " $ENGINES " == *" sqlite "* ]]; then
  SQLITE_DIR=$CACHE/sqlite-$COUNT-$stamp
  if [ ! -f "$SQLITE_DIR/generation-seconds" ]; then
    rm -rf "$CACHE"/sqlite-"$COUNT"-*
    echo "== preparing the SQLite store ($COUNT products) in $SQLITE_DIR"
    "$QUELVOCTL" init "$SQLITE_DIR" >/dev/null
    secs=$(timed "$QUELVOCTL" catalogo "$SQLITE_DIR" "$COUNT" --seed "$SEED" | tail -n 1)
    echo "$secs" > "$SQLITE_DIR/generation-seconds"
  fi
  export QUELVO_BENCH_SQLITE_DIR=$SQLITE_DIR
  echo "SQLite: $COUNT products generated in $(cat "$SQLITE_DIR/generation-seconds") s" > "$CACHE/generation.txt"
else
  : > "$CACHE/generation.txt"
fi

if [[ " $ENGINES " == *" pg "* ]]; then
  # The server lives only for this run: a fresh database filled each time.
  PGDIR=$(mktemp -d /tmp/quelvo-bench-pg.XXXXXX)
  WORK=$(mktemp -d /tmp/quelvo-bench-work.XXXXXX)
  trap 'bash "$ROOT/scripts/pg-server.sh" stop "$PGDIR"; rm -rf "$WORK"' EXIT
  eval "$(bash scripts/pg-server.sh start "$PGDIR")"
  export PGPASSWORD=$QUELVO_PG_PASSWORD
fi

if stores && [[ " $ENGINES " == *" pg "* ]]; then
  psql_() { "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$QUELVO_PG_HOST" -p "$QUELVO_PG_PORT" -U "$QUELVO_PG_USER" "$@"; }
  export QUELVO_BENCH_PG_DB=quelvo_bench
  # C collation: prefix ranges use the plain indexes, as on the shops' servers.
  psql_ -d postgres -c "CREATE DATABASE $QUELVO_BENCH_PG_DB TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'"
  (umask 077; printf '%s\n' "$QUELVO_PG_PASSWORD" > "$WORK/pw")
  "$QUELVOCTL" init "$WORK/pg" --server "$QUELVO_PG_HOST" --port "$QUELVO_PG_PORT" \
    --database "$QUELVO_BENCH_PG_DB" --user "$QUELVO_PG_USER" --password-file "$WORK/pw" >/dev/null
  echo "== preparing the PostgreSQL store ($COUNT products)"
  secs=$(timed "$QUELVOCTL" catalogo "$WORK/pg" "$COUNT" --seed "$SEED" | tail -n 1)
  echo "PostgreSQL: $COUNT products generated in $secs s" >> "$CACHE/generation.txt"
  # A shop's server has long since been analysed by autovacuum; a store filled a second ago has not.
  psql_ -d "$QUELVO_BENCH_PG_DB" -c "VACUUM ANALYZE produtos"
fi

if suite lookup; then
echo "== running the benchmark"
"$BENCH" --benchmark_min_time="$MIN_TIME" --benchmark_out="$CACHE/results.json" \
  --benchmark_out_format=json "$@"

echo
cat "$CACHE/generation.txt"
python3 - "$CACHE/results.json" <<'EOF'
# Wall time per look-up of each variant; "cpu" is this process's share (the rest is the server's or I/O).
import json, math, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    # Repeated measurements count by their median.
    if b.get("error_occurred") or b.get("aggregate_name", "median") != "median":
        continue
    engine, lookup, variant = b["name"].split("/")[:3]
    batch = b.get("batch", 1) or 1
    runs.setdefault((engine, lookup), {})[variant] = (b["real_time"], b["cpu_time"] / batch, b.get("rows", 0))
nan = (math.nan, math.nan, 0)
head = (f"{'engine':7} {'lookup':17} {'ours µs':>10} {'bare µs':>10} {'ours/bare':>9} {'same-SQL µs':>11} "
        f"{'ours/same':>9} {'cpu ours':>9} {'cpu same':>9} {'+record µs':>10} {'rows':>5}")
print(head)
print("-" * len(head))
for (engine, lookup), v in runs.items():
    ours, bare, same, rec = (v.get(k, nan) for k in ("ours", "bare", "same_sql", "same_sql_record"))
    print(f"{engine:7} {lookup:17} {ours[0]:10.1f} {bare[0]:10.1f} {ours[0] / bare[0]:9.2f} {same[0]:11.1f} "
          f"{ours[0] / same[0]:9.2f} {ours[1]:9.1f} {same[1]:9.1f} {rec[0]:10.1f} {ours[2]:5.1f}")
EOF
fi

if suite entry; then
  echo
  echo "== Enter in the item field through the item-entry engine (entry, its look-ups alone, the bare SELECT)"
  [ -x "$BUILD_DIR/bench/bench_item_entry" ] || { echo "bench_item_entry was not built" >&2; exit 1; }
  if [[ " $ENGINES " == *" pg "* ]]; then export QUELVO_BENCH_PG_DIR=$WORK/pg; fi
  "$BUILD_DIR/bench/bench_item_entry" --benchmark_min_time="$MIN_TIME" \
    --benchmark_out="$CACHE/entry.json" --benchmark_out_format=json
  python3 - "$CACHE/entry.json" <<'EOF'
# Median wall time of each variant; "entry/bare" is what an Enter costs against the bare SELECT, and
# "entry/b+w" against the bare SELECT followed by a plain INSERT of the line (soma on 500 lines: entry).
import json, math, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("error_occurred") or b.get("aggregate_name", "median") != "median":
        continue
    engine, path, variant = b["name"].split("/")[:3]
    runs.setdefault((engine, path), {})[variant] = b["real_time"]
head = (f"{'engine':7} {'path':15} {'entry µs':>10} {'lookups µs':>10} {'bare µs':>10} {'entry/bare':>10} "
        f"{'bare+write µs':>13} {'entry/b+w':>9}")
print(head)
print("-" * len(head))
for (engine, path), v in runs.items():
    e, l, b, w = (v.get(k, math.nan) for k in ("entry", "lookups", "bare", "bare_write"))
    print(f"{engine:7} {path:15} {e:10.1f} {l:10.1f} {b:10.1f} {e / b:10.2f} {w:13.1f} {e / w:9.2f}")
EOF
fi

# Recording: each engine in its own scratch store; PostgreSQL on the private server above.
if suite recording; then
  echo
  echo "== recording a 200-line sale (fechacupom, its journal alone, the same statements bare)"
  if [[ " $ENGINES " != *" pg "* ]]; then unset QUELVO_PG_PORT; fi
  "$BUILD_DIR/bench/bench_recording" --benchmark_min_time="$MIN_TIME" \
    --benchmark_out="$CACHE/recording.json" --benchmark_out_format=json
fi

if suite concurrency && [[ " $ENGINES " == *" pg "* ]]; then
  echo
  echo "== four terminals recording at once on PostgreSQL"
  QUELVO_BENCH_ENGINE=pg QUELVO_BENCH_SECONDS=${QUELVO_BENCH_SECONDS:-60} "$BUILD_DIR/bench/bench_concurrency"
fi
if suite nfce || [ -z "${QUELVO_BENCH_SUITES:-}" ]; then echo; echo "== one 50-item NFC-e: assembly, signature and QR code, beside xmlsec1 --sign"; "$BUILD_DIR/bench/bench_nfce" --benchmark_min_time="$MIN_TIME"; fi
