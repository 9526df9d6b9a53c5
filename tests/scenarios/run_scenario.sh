#!/bin/bash
# Runs one scenario: run_scenario.sh MORVEL BASE  (BASE.jsonl, BASE.expected, optional BASE.init and
# BASE.status). With UPDATE=1 the output is written to BASE.expected instead of compared.
set -u
morvel=$1
base=$2
name=$(basename "$base")
work=$(mktemp -d "${TMPDIR:-/tmp}/morvel-scenario-$name-XXXXXX")
trap 'rm -rf "$work"' EXIT

init_args=()
if [ -f "$base.init" ]; then
  read -r -a init_args < "$base.init"
fi
if ! "$morvel" init "$work/host" --demo "${init_args[@]}" > "$work/init.log" 2>&1; then
  echo "morvel init failed:"; cat "$work/init.log"; exit 1
fi

# Files the scenario hands the editor (orders to import) go into the working folder; the operator's
# own folder is a private one, and paths under the scenario's folder print as WORK.
if [ -d "$base.files" ]; then cp -r "$base.files/." "$work/host/"; fi
export XDG_DATA_HOME="$work/xdg"
"$morvel" script "$work/host" "$base.jsonl" 2> "$work/err.log" | sed "s#$work#WORK#g" > "$work/out.jsonl"
status=${PIPESTATUS[0]}
want_status=0
if [ -f "$base.status" ]; then want_status=$(cat "$base.status"); fi

if [ "${UPDATE:-0}" = 1 ]; then
  cp "$work/out.jsonl" "$base.expected"
  echo "wrote $base.expected (status $status)"
  exit 0
fi
failed=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"; cat "$work/err.log"; failed=1
fi
if ! diff -u "$base.expected" "$work/out.jsonl"; then failed=1; fi
exit $failed
