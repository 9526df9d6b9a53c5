#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into ./build-fuzz ($MORVEL_FUZZ_BUILD chooses another
# folder) and runs them one after another.
#
#   scripts/fuzz.sh [--time SECONDS] [TARGET...]   fuzz each target for SECONDS (default 600)
#   scripts/fuzz.sh --corpus-only [TARGET...]      run each target once over fuzz/corpus/TARGET
#
# Fuzzing starts from the seeds in fuzz/corpus/TARGET and keeps what it finds in
# build-fuzz/corpus/TARGET (not in the project); a crash, hang, leak or sanitizer report stops the
# target, leaves the input in build-fuzz/artifacts/TARGET/ and fails the script. To keep a finding
# as a regression input, copy it into fuzz/corpus/TARGET/ once the reader is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MORVEL_FUZZ_BUILD:-build-fuzz}

seconds=600
corpus_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus-only) corpus_only=1 ;;
    --time) seconds="$2"; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do
    name=$(basename "$d")
    [ -f "fuzz/${name}_fuzz.cpp" ] && targets+=("$name")
  done
fi

./scripts/install-deps.sh
# The full path, as CMake keeps it: a different spelling of the same compiler would reset the cache.
cxx=$(command -v "${MORVEL_FUZZ_CXX:-clang++-14}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
      -DMORVEL_FUZZ=ON -DMORVEL_TESTS=OFF -DMORVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

# Leaks count as faults; undefined behaviour stops the target with its stack.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

status=0
for name in "${targets[@]}"; do
  program="$build/bin/fuzz_$name"
  seeds="fuzz/corpus/$name"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  if [ $corpus_only = 1 ]; then
    echo "== $name: $(ls "$seeds" | wc -l) inputs of $seeds"
    mkdir -p "$build/artifacts/$name"
    "$program" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$name/" "$seeds" 2>"$build/$name.corpus.log" || {
      status=1
      tail -n 60 "$build/$name.corpus.log"
      echo "== $name: FAILED on its corpus ($build/$name.corpus.log)"
    }
  else
    mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
    echo "== $name: fuzzing for $seconds s (log $build/$name.log)"
    started=$(date +%s)
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
               -artifact_prefix="$build/artifacts/$name/" "${dict[@]}" \
               "$build/corpus/$name" "$seeds" >"$build/$name.log" 2>&1 || status=1
    tail -n 14 "$build/$name.log"
    echo "== $name: $(( $(date +%s) - started )) s, $(ls "$build/artifacts/$name" | wc -l) findings in $build/artifacts/$name"
  fi
done
exit $status
