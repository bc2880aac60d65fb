#!/bin/sh
# The game's command line: each row is the exit code and a text the output must hold, then the
# arguments. 0 ran, 1 could not start or a check failed, 2 a bad command line.
#   usage: command_line_test.sh GAME
set -u
game=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/roadmere-cli-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/a_folder"
failed=0

case_() {
  want_rc=$1 want_text=$2
  shift 2
  # An endless run is a failure too, not a hung test.
  out=$(timeout 60 "$game" "$@" 2>&1)
  rc=$?
  if [ "$rc" -ne "$want_rc" ] || { [ -n "$want_text" ] && ! printf '%s\n' "$out" | grep -qF -- "$want_text"; }; then
    echo "FAILED: roadmere $* -> exit $rc (wanted $want_rc and '$want_text'):"
    printf '%s\n' "$out" | head -n 5
    failed=1
  fi
}

case_ 2 "--data-dir needs a value that is not empty"      --headless --frames 1 --data-dir ""
case_ 2 "--content-dir needs a value that is not empty"   --headless --frames 1 --content-dir ""
case_ 2 "--frames needs a whole number from 0 to"         --headless --data-dir "$tmp/d" --frames 99999999999999999999
case_ 2 "--frames needs a whole number from 0 to"         --headless --data-dir "$tmp/d" --frames -1
case_ 2 "--width needs a whole number from 64 to"         --width 99999999999999999999
case_ 2 "--screenshot saves a drawn frame"                --headless --data-dir "$tmp/d" --screenshot "$tmp/x.png"
case_ 2 "--screenshot saves a drawn frame"                --scenario "$tmp/none.scn" --screenshot "$tmp/x.png"
case_ 2 "unknown option '--fast'"                         --fast
case_ 1 "a folder, not a scenario file"                   --scenario "$tmp/a_folder"
case_ 1 "too long for a scenario file"                    --scenario /dev/zero
case_ 1 "cannot read the scenario file"                   --scenario "$tmp/none.scn"
case_ 0 ""                                                --headless --quiet --data-dir "$tmp/d" --frames 2
[ -e "$tmp/x.png" ] && { echo "FAILED: a refused --screenshot left a file"; failed=1; }
exit $failed
