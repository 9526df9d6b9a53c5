#!/usr/bin/env bash
# Builds the editor, creates a demo working folder if missing, and opens the editor on its embedded
# database. Without a display it renders the window to a PNG and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
home="${MORVEL_DEMO_DIR:-$HOME/morvel-demo}"
if [ ! -e "$home/Quorvan.dat" ]; then
  ./build/bin/morvel init "$home" --demo
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/bin/quorvan --home "$home"
fi
shot="$home/editor.png"
QT_QPA_PLATFORM=offscreen ./build/bin/quorvan --home "$home" --screenshot "$shot"
echo "$shot"
