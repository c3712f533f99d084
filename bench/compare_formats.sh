#!/usr/bin/env bash
# The two working formats side by side: the calculation benchmarks of the x87 build and of the
# portable build, then vomb-calc --batch of each on the same million seeded cases (best of RUNS
# interleaved runs, processor time), and the portable build's throughput as a share of the x87
# build's.
#
#   bench/compare_formats.sh X87_BUILD PORTABLE_BUILD
set -euo pipefail

x87_build=$1
portable_build=$2
runs=${RUNS:-5}

for build in "$x87_build" "$portable_build"; do
  echo "== $("$build/tools/vomb-calc" --version)"
  "$build/bench/vomb-bench" 2>/dev/null | grep '^BM_'
done

cases=$(mktemp)
trap 'rm -f "$cases"' EXIT
"$x87_build/tests/cross/batch_cases" 1000000 20261215 >"$cases"

# Processor seconds (user + system) of one batch run.
cpu_seconds() {
  local TIMEFORMAT='%U %S'
  { time "$1/tools/vomb-calc" --batch <"$cases" >/dev/null || true; } 2>&1 | awk '{print $1 + $2}'
}

best_x87=1e9
best_portable=1e9
for ((run = 0; run < runs; ++run)); do
  t=$(cpu_seconds "$x87_build")
  best_x87=$(awk -v a="$best_x87" -v b="$t" 'BEGIN {print (b < a ? b : a)}')
  t=$(cpu_seconds "$portable_build")
  best_portable=$(awk -v a="$best_portable" -v b="$t" 'BEGIN {print (b < a ? b : a)}')
done
awk -v x="$best_x87" -v p="$best_portable" 'BEGIN {
  printf "vomb-calc --batch, 1000000 mixed cases: x87 %.2f s (%.0f cases/s), portable %.2f s (%.0f cases/s): portable at %.2f x the x87 throughput\n",
         x, 1e6 / x, p, 1e6 / p, x / p
}'
