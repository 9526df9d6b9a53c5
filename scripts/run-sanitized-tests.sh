#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan and runs
# every test there (arguments go to ctest, e.g. -R platform). Any sanitizer report fails the test
# that made it. Leaks inside the Firebird client and the libraries it loads, which are not built with
# the sanitizers, are suppressed by scripts/lsan-suppressions.txt (each entry says why).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/install-deps.sh
# Wall-clock and processor seconds of each step (the processor time does not grow when other work
# shares the machine).
TIMEFORMAT='%R s wall, %U s user + %S s system'
echo "== sanitized build"
time {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g1 \
        -DMORVEL_SANITIZE=ON -DMORVEL_BENCH=OFF >/dev/null
  cmake --build build-asan -j2
}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
echo "== sanitized tests"
status=0
time { (cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j1 --timeout 2400 "$@") || status=$?; }
exit $status
