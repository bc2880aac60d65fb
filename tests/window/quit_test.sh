#!/usr/bin/env bash
# Quitting the game in its window is leaving it: the app's pause notification runs once before the
# game ends, so the store is flushed and the return reminder is scheduled. The window is closed as
# a window manager's close button does it, and the game is asked to end by SIGTERM and SIGINT.
#   quit_test.sh GAME WORK
set -euo pipefail
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
here=$(dirname "$0")
for how in close TERM INT; do
  data=$work/$how
  mkdir -p "$data"
  # The window closer runs on the game's display once the game has started.
  xvfb-run -a -s "-screen 0 640x360x24" bash -c '
    "$1" --window --no-vsync --quiet --data-dir "$2" & game=$!
    if [[ $3 == close ]]; then
      for _ in $(seq 1 300); do grep -q "SCENE: loaded" "$2/roadmere.log" 2>/dev/null && break; sleep 0.1; done
      sleep 0.3
      python3 "$4/close_window.py"
    fi
    wait $game' close_test "$game" "$data" "$how" "$here" &
  runner=$!
  for _ in $(seq 1 300); do
    grep -q "SCENE: loaded" "$data/roadmere.log" 2>/dev/null && break
    sleep 0.1
  done
  # The game's own process id, from its data folder's lock (xvfb-run stands between).
  pid=$(tr -dc 0-9 < "$data/roadmere.lock")
  [[ -n $pid ]] || { echo "quit_test: the game did not start"; cat "$data/roadmere.log"; exit 1; }
  [[ $how == close ]] || kill -s "$how" "$pid"
  wait "$runner" || { echo "quit_test: the game ended badly ($how)"; exit 1; }
  leaving=$(grep -c "APP: quitting: leaving the game" "$data/roadmere.log" || true)
  [[ $leaving == 1 ]] || { echo "quit_test: $how: $leaving quitting lines"; cat "$data/roadmere.log"; exit 1; }
  grep -q "Seni Bekliyor" "$data/notifications.json" ||
    { echo "quit_test: $how: no return reminder scheduled"; ls -la "$data"; exit 1; }
  echo "quit_test: $how: the pause notification ran once, the reminder is scheduled"
done
