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
trap 'rm -f "$out" "$out.rc"' EXIT
failed=""
for p in bench_open bench_scan bench_save bench_search bench_transfer bench_history bench_memory bench_lookup \
         bench_imports bench_lines; do
    [ -x "$bin/$p" ] || continue
    echo "== $p"
    # The program's status survives the pipe through the status file (sh has no pipefail). A
    # program exits with 1 when it missed a goal, with something else when it failed.
    # shellcheck disable=SC2086
    { "$bin/$p" ${BENCH_ARGS:-}; echo $? >"$out.rc"; } | tee -a "$out"
    rc=$(cat "$out.rc")
    [ "$rc" = 0 ] || [ "$rc" = 1 ] || failed="$failed $p"
done

# Terminal escapes (colour codes) are stripped first: one before a line would hide its GOAL.
esc=$(printf '\033')
plain=$(mktemp)
trap 'rm -f "$out" "$out.rc" "$plain"' EXIT
sed "s/$esc\[[0-9;]*[A-Za-z]//g; s/\r//g" "$out" >"$plain"

echo
echo "== goals"
printf '%-58s | %-16s | %-16s | %-7s | %-7s | %-10s | %s\n' "measure" "editor" "bare / base" "ratio" "fair" "goal" "result"
grep '^GOAL ' "$plain" | sed 's/^GOAL //' | awk -F' [|] ' '{
    if (NF < 7) { printf "%-58s | %s\n", $1, $2; next }
    sub(/^editor /, "", $2); sub(/^bare /, "", $3); sub(/^ratio /, "", $4); sub(/^fair /, "", $5);
    sub(/^goal /, "", $6);
    printf "%-58s | %-16s | %-16s | %-7s | %-7s | %-10s | %s\n", $1, $2, $3, $4, $5, $6, $7 }'

missed=$(grep -c '^GOAL .*| MISS$' "$plain" || true)
measured=$(grep -c '^GOAL ' "$plain" || true)
echo
echo "$measured goals, $missed missed${failed:+; failed:$failed}"
if [ -n "$failed" ]; then exit 3; fi
if [ "$missed" -gt 0 ]; then exit 1; fi
exit 0
