#!/usr/bin/env bash
# Counts that show whether the code keeps one name for each thing, for the tree at TREE (default:
# this checkout). Usage: scripts/structure-counts.sh [-v] [TREE]; -v (or VERBOSE=1) lists each hit.
#   field lookups   `.field("X")` outside platform/: code that reaches a record-set field by a
#                   string instead of a handle
#   stored codes    a stored code written as a bare literal in rule code (outside entry/domain.h,
#                   the demo data and platform/): compared, tested by its first digit, stored or
#                   listed
#   long files      source files over 600 lines (the database schema and data tables aside)
#   long functions  functions over 80 lines outside demo/ (universal-ctags)
set -eu  # no pipefail: a grep that finds nothing is a count of 0
verbose=${VERBOSE:-0}
if [[ ${1:-} == -v ]]; then verbose=1; shift; fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
    echo "structure-counts: the function count needs universal-ctags (apt-get install universal-ctags)" >&2
    exit 2
fi

show() {  # name, then the matches on stdin
    local name=$1 found
    found=$(cat)
    printf '%-16s %s\n' "$name" "$(grep -c . <<<"$found" || true)"
    if [[ $verbose == 1 && -n $found ]]; then sed 's/^/    /' <<<"$found"; fi
}

sources() { find "$@" \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | sort; }

sources src app | grep -v '^src/platform/' | xargs grep -n '\.field("' /dev/null | show "field lookups"

codes='"(Y|N|E|True|False|[0-9]|免稅|應稅|郵寄|自送|自取)"'
sources src/lines src/bill src/header src/transfer src/views src/lookup src/entry src/assembly src/ui |
    grep -v -e '^src/entry/domain.h$' |
    xargs grep -nE "(==|!=) *$codes|$codes *(==|!=)|\[0\] *[!=]= *'[0-9]'|startsWith\([^,]*, *\"[0-9]\"\)|(set|setText)\([^)]*$codes\)|\{ *$codes *, *$codes" /dev/null |
    grep -v '^[^:]*:[0-9]*: *//' | show "stored codes"

sources src app tests bench | xargs wc -l | awk '$2 != "total" && $1 > 600 { print $2 ": " $1 " lines" }' |
    grep -v -e 'schema' -e '/data/' | show "long files"

ctags -R --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat='%{end} %{line} %F %N' src app tests bench 2>/dev/null |
    awk '{ n = $1 - $2 + 1; if (n > 80) print $3 ":" $2 " " $4 ": " n " lines" }' | grep -v '^src/demo/' | sort | show "long functions"
