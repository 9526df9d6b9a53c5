#!/bin/bash
# Runs one scenario: run_scenario.sh MORVEL BASE  (BASE.jsonl, BASE.expected, optional BASE.init,
# BASE.siblings and BASE.status). With UPDATE=1 the output is written to BASE.expected instead of compared.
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
# own folder is a private one.
if [ -d "$base.files" ]; then cp -r "$base.files/." "$work/host/"; fi
export XDG_DATA_HOME="$work/xdg"

# BASE.siblings names the sibling programs and libraries that lie in the working folder, one a line
# ("Brevika.exe" becomes the executable "Brevika", "PT600Dll.dll" the library libPT600Dll.so); the script reports a program's start only when it is there.
if [ -f "$base.siblings" ]; then
  while read -r sibling; do
    [ -n "$sibling" ] || continue
    case "$sibling" in
      # A library "X.dll" is the shared object libX.so; the script's launcher only looks for it.
      *.[dD][lL][lL]) : > "$work/host/lib${sibling%.[dD][lL][lL]}.so"; continue ;;
    esac
    program="$work/host/${sibling%.[eE][xX][eE]}"
    printf '#!/bin/sh\nexit 0\n' > "$program" && chmod 755 "$program"
  done < "$base.siblings"
fi

# The run's folder differs from run to run: the working folder prints as $HOST, the rest of the
# run's folder (the operator's own folder) as WORK.
"$morvel" script "$work/host" "$base.jsonl" > "$work/raw.jsonl" 2> "$work/err.log"
status=$?
sed -e "s|$work/host|\$HOST|g" -e "s|$work|WORK|g" "$work/raw.jsonl" > "$work/out.jsonl"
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
