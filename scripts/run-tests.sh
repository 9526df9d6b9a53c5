#!/usr/bin/env bash
# Builds everything and runs every test (logic tests on embedded Firebird databases and a private
# Firebird server on 127.0.0.1 that the tests start and stop themselves; widget tests offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j1 --timeout 1200
cd ..
# The fuzz targets once over their seed inputs and regression inputs.
./scripts/fuzz.sh --corpus-only
# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer, when asked for.
if [ "${MORVEL_CI_SANITIZE:-0}" = 1 ]; then
  ./scripts/run-sanitized-tests.sh
fi
