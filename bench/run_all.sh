#!/bin/sh
# Every benchmark in one run: builds the release preset's rm_bench (and the game it starts for the
# window benchmarks), runs all of them, and prints the README's table with the machine it ran on.
#
#   bench/run_all.sh                  build/release, every benchmark
#   bench/run_all.sh --benchmark_filter=REGEX   any further options go to rm_bench
#   BUILD_DIR=DIR bench/run_all.sh    an already configured release build elsewhere
#
# The raw figures are kept in BUILD_DIR/bench/results.json and results.txt.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-4}

if [ -z "${BUILD_DIR:-}" ]; then
    BUILD_DIR=$root/build/release
    cmake --preset release >/dev/null
    cmake --build --preset release --target roadmere rm_bench -j "$jobs"
else
    cmake --build "$BUILD_DIR" --target roadmere rm_bench -j "$jobs"
fi

bench=$BUILD_DIR/bench/rm_bench
out=$BUILD_DIR/bench/results.json
"$bench" --benchmark_out="$out" --benchmark_out_format=json "$@" | tee "$BUILD_DIR/bench/results.txt"

echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
     "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo) memory, $(uname -sr)"
if command -v python3 >/dev/null 2>&1; then
    python3 "$root/bench/table.py" "$out"
else
    echo "(python3 is not installed: the table is not made; the figures are in $out)"
fi
