#!/usr/bin/env bash
# The long soak: editor processes on a private Firebird server on 127.0.0.1 doing mixed work on the
# same bills, then every check, the counts, save latency and throughput per minute.
# Usage: scripts/soak.sh [MINUTES] [WORKERS] [KILLS]  (default 10 minutes, 4 workers, no kills; KILLS
# kills the server that many times during the run and starts it again at once).
# Builds build/bin/morvel_soak first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-10}"
workers="${2:-4}"
kills="${3:-0}"
if [ ! -x build/bin/morvel_soak ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j2 --target morvel_soak
fi
exec build/bin/morvel_soak --seconds "$((minutes * 60))" --workers "$workers" --kill-server "$kills"
