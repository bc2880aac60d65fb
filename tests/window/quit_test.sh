#!/usr/bin/env bash
# Quitting the game in its window is leaving it: the app's pause notification runs once before the
# game ends, so the store is flushed and the return reminder is scheduled.
#   quit_test.sh GAME WORK
set -euo pipefail
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
for signal in TERM INT; do
  data=$work/$signal
  mkdir -p "$data"
  xvfb-run -a -s "-screen 0 640x360x24" "$game" --window --no-vsync --quiet --data-dir "$data" &
  runner=$!
  for _ in $(seq 1 300); do
    grep -q "SCENE: loaded" "$data/roadmere.log" 2>/dev/null && break
    sleep 0.1
  done
  # The game's own process id, from its data folder's lock (xvfb-run stands between).
  pid=$(tr -dc 0-9 < "$data/roadmere.lock")
  [[ -n $pid ]] || { echo "quit_test: the game did not start"; cat "$data/roadmere.log"; exit 1; }
  kill -s "$signal" "$pid"
  wait "$runner" || { echo "quit_test: the game ended badly on SIG$signal"; exit 1; }
  leaving=$(grep -c "APP: quitting: leaving the game" "$data/roadmere.log" || true)
  [[ $leaving == 1 ]] || { echo "quit_test: SIG$signal: $leaving quitting lines"; cat "$data/roadmere.log"; exit 1; }
  grep -q "Seni Bekliyor" "$data/notifications.json" ||
    { echo "quit_test: SIG$signal: no return reminder scheduled"; ls -la "$data"; exit 1; }
  echo "quit_test: SIG$signal: the pause notification ran once, the reminder is scheduled"
done
