#!/usr/bin/env bash
# Runs every reliability check of the game at full size and prints its figures:
#   kills    the game killed with SIGKILL at random moments of play, 1,000 times; after each kill the
#            store must open, hold only values that were written, and have lost at most the last
#            flush interval; then as many again with a second game started on the same data folder
#            beside the first, which must refuse to start and leave the store alone
#   disk     a full disk while changes wait for their flush (a small tmpfs made for the run: needs
#            root or user namespaces, else it is left out with a note)
#   fuzz     libFuzzer with the address and undefined-behaviour sanitizers on the scene and template
#            loader, the scenario reader and the store file, 10 million runs each, from the corpora
#            in fuzz/corpus; and the loader once on inputs far past its limits (deep nesting, a
#            huge template tree)
#   soak     10,000 scene loads and a million headless frames under the address and leak
#            sanitizers, with the live heap after every round of the build list
#   install  cmake --install into a temporary prefix; the installed game, moved elsewhere, plays
#            with the source tree out of reach
#
# Usage: tools/reliability.sh [--quick] [--update-corpus] [CHECK...]
#   CHECK          any of kills, disk, fuzz, soak, install (default: all)
#   --quick        small counts (100 kills, 100,000 fuzz runs, 1,000 loads and 20,000 frames)
#   --update-corpus  merge what the fuzzers found into fuzz/corpus (minimised), for a commit
# Builds in build/reliability-* ($RM_RELIABILITY_BUILD to put them elsewhere). At full size the
# fuzzing takes hours with one process per target (the store's target is the slowest, about 450
# runs a second); FUZZ_WORKERS=N (or scene:N,scenario:N,store:N) runs N processes per target,
# sharing its runs, and JOBS=N sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

KILLS=1000 FUZZ_RUNS=10000000 SOAK_LOADS=10000 SOAK_FRAMES=1000000
UPDATE_CORPUS=0
checks=()
for arg in "$@"; do
  case "$arg" in
    --quick) KILLS=100 FUZZ_RUNS=100000 SOAK_LOADS=1000 SOAK_FRAMES=20000 ;;
    --update-corpus) UPDATE_CORPUS=1 ;;
    kills|disk|fuzz|soak|install) checks+=("$arg") ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    *) echo "reliability: unknown argument '$arg' (see --help)" >&2; exit 2 ;;
  esac
done
[[ ${#checks[@]} -eq 0 ]] && checks=(kills disk fuzz soak install)
wants() { [[ " ${checks[*]} " == *" $1 "* ]]; }

tools/setup.sh --reliability
B=${RM_RELIABILITY_BUILD:-$ROOT/build}
JOBS=${JOBS:-4}
SANITIZE="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
figures=()
failed=()
note() { figures+=("$1"); echo "reliability: $1"; }
fail() { failed+=("$1"); echo "reliability: FAILED: $1" >&2; }

build_release() {
  cmake -S . -B "$B/reliability-release" -DCMAKE_BUILD_TYPE=Release -DRM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$B/reliability-release" -j"$JOBS" --target rm_reliability roadmere >/dev/null
}

# Namespaces of our own for what needs a mount: a tmpfs of our own, never seen outside the command.
in_mount_namespace() {
  if [[ $(id -u) -eq 0 ]] && unshare -m --propagation private true 2>/dev/null; then
    unshare -m --propagation private "$@"
  elif unshare -rm --propagation private true 2>/dev/null; then
    unshare -rm --propagation private "$@"
  else
    return 125
  fi
}

# ---- fuzzing (in the background while the rest runs) ----------------------------------------
fuzz_pids=()
# Processes per target, "N" for every target or "scene:N,scenario:N,store:N": each runs its share
# of the runs with a seed of its own, all of a target's on one corpus folder.
workers_for() {
  local wanted=${FUZZ_WORKERS:-1} item
  if [[ $wanted =~ ^[0-9]+$ ]]; then echo "$wanted"; return; fi
  for item in ${wanted//,/ }; do
    [[ ${item%%:*} == "$1" ]] && { echo "${item#*:}"; return; }
  done
  echo 1
}
# The longest input each target is given. The loader's reach well past its nesting and object
# limits (a kilobyte of "children" nests past 64 levels; a 4 KB cap once hid a stack overflow at
# 20,000 levels); far bigger inputs are big_inputs' below, as a fuzzer slows with its inputs' size.
max_len_for() {
  case $1 in
    scene) echo 65536 ;;
    scenario) echo 65536 ;;
    *) echo 4096 ;;
  esac
}
start_fuzzing() {
  cmake -S fuzz -B "$B/reliability-fuzz" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build "$B/reliability-fuzz" -j"$JOBS" >/dev/null
  for t in scene scenario store; do
    local max_len
    max_len=$(max_len_for $t)
    local dir="$B/reliability-fuzz/run-$t"
    local n share w
    n=$(workers_for $t)
    share=$(( (FUZZ_RUNS + n - 1) / n ))
    rm -rf "$dir" && mkdir -p "$dir/corpus" "$dir/artifacts"
    date +%s > "$dir/started"
    for (( w = 1; w <= n; w++ )); do
      local cmd=(./fuzz_$t -runs="$share" -seed=$((w * 7919)) -max_len=$max_len -timeout=60 -rss_limit_mb=4096
                 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$ROOT/fuzz/corpus/$t")
      echo "${cmd[*]}" >> "$dir/command"
      (
        cd "$B/reliability-fuzz"
        if "${cmd[@]}" > "$dir/log.$w" 2>&1; then echo 0 > "$dir/rc.$w"; else echo $? > "$dir/rc.$w"; fi
        date +%s > "$dir/ended"
      ) &
      fuzz_pids+=($!)
    done
  done
}
# A number of libFuzzer's final stats ("stat::NAME:   N") in LOG, 0 when it is not there.
stat_of() { awk -v k="stat::$1:" '$1 == k { n = $2 } END { print n + 0 }' "$2"; }
finish_fuzzing() {
  for pid in "${fuzz_pids[@]}"; do wait "$pid" || true; done
  for t in scene scenario store; do
    local dir="$B/reliability-fuzz/run-$t"
    local runs=0 rate=0 seconds bad=0 n=0 log
    for log in "$dir"/log.*; do
      local w=${log##*.}
      n=$((n + 1))
      runs=$(( runs + $(stat_of number_of_executed_units "$log") ))
      rate=$(( rate + $(stat_of average_exec_per_sec "$log") ))
      [[ $(cat "$dir/rc.$w" 2>/dev/null || echo 1) -ne 0 ]] && bad=1
    done
    seconds=$(( $(cat "$dir/ended") - $(cat "$dir/started") ))
    if [[ $bad -ne 0 ]] || ls "$dir"/artifacts/* >/dev/null 2>&1; then
      fail "fuzz $t: a finding after $runs runs, see $dir/log.* and $dir/artifacts"
    else
      note "fuzz $t: $runs runs in ${seconds} s ($n processes, $rate runs a second together), no crash, corpus $(ls "$dir/corpus" | wc -l) + $(ls "fuzz/corpus/$t" | wc -l) seeds"
    fi
    if [[ $UPDATE_CORPUS -eq 1 ]]; then
      local merged="$dir/merged"
      rm -rf "$merged" && mkdir -p "$merged"
      ( cd "$B/reliability-fuzz" && ./fuzz_$t -merge=1 -max_len="$(max_len_for $t)" "$merged" "$ROOT/fuzz/corpus/$t" "$dir/corpus" >/dev/null 2>&1 )
      rm -f "fuzz/corpus/$t"/* && cp "$merged"/* "fuzz/corpus/$t"/
      note "fuzz $t: fuzz/corpus/$t now holds $(ls "fuzz/corpus/$t" | wc -l) files"
    fi
  done
}

# Inputs far past the loader's limits, each run once through the sanitized loader: each must end
# as a load error in moments, not in a stack overflow or minutes and gigabytes of work.
big_inputs() {
  local dir="$B/reliability-fuzz/big" t0
  rm -rf "$dir" && mkdir -p "$dir/inputs"
  python3 - "$dir/inputs" <<'PY'
import sys
d = sys.argv[1] + "/"
n = 100000
open(d + "nesting_100000_levels", "w").write('{"objects": [' + '{"children": [' * n + "{}" + "]}" * n + "]}")
open(d + "siblings_300000", "w").write('{"objects": [' + ", ".join('{"name": "o%d"}' % i for i in range(300000)) + "]}")
# Sixty of sixty of sixty of sixty: a template tree of 13 million objects in a few kilobytes.
fan = lambda t: '{"name": "T", "children": [' + ", ".join('{"name": "c%d", "template": "%s"}' % (i, t) for i in range(60)) + "]}"
leaf = '{"name": "L", "children": [' + ", ".join('{"name": "c%d"}' % i for i in range(60)) + "]}"
scene = '{"objects": [' + ", ".join('{"name": "r%d", "template": "a"}' % i for i in range(60)) + "]}"
open(d + "template_tree_13_million", "w").write(scene + "\0" + fan("b") + "\0" + leaf)
PY
  t0=$(date +%s)
  if "$B/reliability-fuzz/fuzz_scene" -rss_limit_mb=2048 -timeout=60 -artifact_prefix="$dir/" "$dir"/inputs/* > "$dir/log" 2>&1; then
    note "fuzz scene: big inputs (100,000 levels of children, 300,000 siblings, a template tree of 13 million objects) refused as load errors in $(( $(date +%s) - t0 )) s"
  else
    fail "fuzz scene: a big input crashed or ran out of time or memory, see $dir/log"
  fi
}

wants fuzz && start_fuzzing && big_inputs

# ---- kills, disk, install (release build) ---------------------------------------------------
if wants kills || wants disk || wants install; then build_release; fi
GAME=$B/reliability-release/roadmere
HARNESS=$B/reliability-release/tests/rm_reliability

if wants kills; then
  if out=$("$HARNESS" kills "$KILLS"); then note "${out##*$'\n'}"; else echo "$out"; fail "kills"; fi
  if out=$("$HARNESS" kills-beside "$KILLS"); then note "beside: ${out##*$'\n'}"; else echo "$out"; fail "kills beside a second game"; fi
fi

if wants disk; then
  dir=$(mktemp -d)
  out=$(in_mount_namespace sh -c "mount -t tmpfs -o size=1m tmpfs '$dir' && exec '$HARNESS' disk-full '$dir'" 2>&1) && rc=0 || rc=$?
  rmdir "$dir" 2>/dev/null || true
  if [[ $rc -eq 125 ]]; then note "disk: left out (no root and no user namespaces for a tmpfs of our own)"
  elif [[ $rc -eq 0 ]]; then note "$(grep 'disk-full: the log says' <<<"$out")"; note "${out##*$'\n'}"
  else echo "$out"; fail "disk"; fi
fi

if wants install; then
  work=$(mktemp -d)
  if cmake -DBUILD="$B/reliability-release" -DWORK="$work/test" -P tests/reliability/install_test.cmake; then
    note "install: cmake --install puts the game, content, desktop entry and icon in place; a moved copy finds its own content"
  else
    fail "install"
  fi
  # Once more with the source tree itself out of reach: an empty folder mounted over it.
  cmake --install "$B/reliability-release" --prefix "$work/prefix" >/dev/null
  cp -a "$work/prefix" "$work/moved" && rm -rf "$work/prefix"
  out=$(in_mount_namespace sh -c "mount -t tmpfs tmpfs '$ROOT' && exec env -u ROADMERE_CONTENT '$work/moved/bin/roadmere' --headless --quiet --data-dir '$work/data' --frames 60" 2>&1) && rc=0 || rc=$?
  if [[ $rc -eq 125 ]]; then note "install: the run with the source tree hidden was left out (no namespaces)"
  elif [[ $rc -eq 0 ]]; then note "install: the installed game, moved, ran 60 frames with the source tree hidden"
  else echo "$out"; fail "install with the source tree hidden"; fi
  rm -rf "$work"
fi

# ---- soak (ASan/LSan build) -----------------------------------------------------------------
if wants soak; then
  cmake -S . -B "$B/reliability-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRM_BUILD_BENCH=OFF -DRM_WINDOW=OFF \
        -DCMAKE_CXX_FLAGS="$SANITIZE" >/dev/null
  cmake --build "$B/reliability-asan" -j"$JOBS" --target rm_reliability >/dev/null
  if out=$(ASAN_OPTIONS=detect_leaks=1 "$B/reliability-asan/tests/rm_reliability" soak "$SOAK_LOADS" "$SOAK_FRAMES" 2>&1); then
    while IFS= read -r line; do note "$line"; done < <(grep '^soak:' <<<"$out")
    note "soak: no address, undefined-behaviour or leak report"
  else
    echo "$out" | tail -40; fail "soak"
  fi
fi

wants fuzz && finish_fuzzing

echo
echo "==== reliability figures ===="
for f in "${figures[@]}"; do echo "  $f"; done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "==== FAILED: ${failed[*]}"
  exit 1
fi
echo "==== every check held"
