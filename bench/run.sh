#!/bin/sh
# Runs every benchmark program on the scale working folders and prints the goals as one table.
#
#   bench/run.sh [BUILD_DIR]
#
# BUILD_DIR holds bin/morvel and bin/bench_* (default: ./build). The folders are made once with
# `morvel bench-data` when missing: $MORVEL_BENCH_BIG (default /work/bench-data/big, the full
# default size) and $MORVEL_BENCH_SMALL (default /work/bench-data/small, the same customers and
# 1,000 bills). Extra arguments for every program go in $BENCH_ARGS (e.g. --benchmark_min_time=0.2).
set -eu

build=${1:-build}
bin="$build/bin"
export MORVEL_BENCH_BIG="${MORVEL_BENCH_BIG:-/work/bench-data/big}"
export MORVEL_BENCH_SMALL="${MORVEL_BENCH_SMALL:-/work/bench-data/small}"

for p in morvel bench_open bench_scan bench_save bench_search bench_transfer bench_history bench_memory bench_lookup; do
    if [ ! -x "$bin/$p" ]; then
        echo "run.sh: $bin/$p is missing; build it: cmake --build $build --target $p" >&2
        exit 2
    fi
done

if [ ! -e "$MORVEL_BENCH_BIG/Tarvik" ]; then
    echo "== generating $MORVEL_BENCH_BIG (default sizes)"
    "$bin/morvel" bench-data "$MORVEL_BENCH_BIG"
fi
if [ ! -e "$MORVEL_BENCH_SMALL/Tarvik" ]; then
    echo "== generating $MORVEL_BENCH_SMALL (1,000 bills)"
    "$bin/morvel" bench-data "$MORVEL_BENCH_SMALL" --bills 1000 --lines 3000 --products 2000 \
        --sale-barcodes 4000 --history 20000
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for p in bench_open bench_scan bench_save bench_search bench_transfer bench_history bench_memory bench_lookup; do
    echo "== $p"
    # shellcheck disable=SC2086
    "$bin/$p" ${BENCH_ARGS:-} | tee -a "$out"
done

echo
echo "== goals"
printf '%-52s | %-16s | %-16s | %-7s | %-10s | %s\n' "measure" "editor" "bare / base" "ratio" "goal" "result"
grep '^GOAL ' "$out" | sed 's/^GOAL //' | awk -F' [|] ' '{
    sub(/^editor /, "", $2); sub(/^bare /, "", $3); sub(/^ratio /, "", $4); sub(/^goal /, "", $5);
    printf "%-52s | %-16s | %-16s | %-7s | %-10s | %s\n", $1, $2, $3, $4, $5, $6 }'
