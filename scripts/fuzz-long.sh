#!/usr/bin/env bash
# A long fuzz run of the engine targets: FUZZ_LONG_RUNS executions (default 10 million) of each
# of FUZZ_LONG_TARGETS (default fuzz_repair_database fuzz_analyze_table), spread over
# FUZZ_LONG_WORKERS processes (default: one per core, shared out among the targets, which run
# at once); the workers of a target share one working corpus in build-fuzz/fuzz-long/<target>/
# (kept between runs, so a later run goes on from it).
# FUZZ_LONG_SECONDS, when set, also ends each worker after that many seconds. Stopping the
# script (Ctrl-C, TERM) stops its fuzzers first and keeps the corpus; it reports no finding.
# At the end it prints, per target, the executions, the coverage (cov/ft) of the whole
# corpus and the corpus size. Exits 1 when a run found something (inputs in
# build-fuzz/fuzz-long/findings/).
#
# Throughput on this kind of machine (one worker): fuzz_analyze_table some 2,500 executions a
# second, fuzz_repair_database some 130 (every run creates and removes a work database and
# scans every byte offset twice). FUZZ_LONG_SECONDS bounds a run; FUZZ_LONG_TARGETS and
# FUZZ_LONG_WORKERS share the cores out (the corpus of a target is kept between runs).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++-14 >/dev/null 2>&1; then
  echo "fuzz long: clang-14 not found"
  exit 1
fi

runs=${FUZZ_LONG_RUNS:-10000000}
read -r -a targets <<<"${FUZZ_LONG_TARGETS:-fuzz_repair_database fuzz_analyze_table}"
workers=${FUZZ_LONG_WORKERS:-$(nproc)}
time_limit=()
if [ -n "${FUZZ_LONG_SECONDS:-}" ]; then time_limit=(-max_total_time="$FUZZ_LONG_SECONDS"); fi
dir=${FUZZ_BUILD_DIR:-build-fuzz}

# shellcheck source=scripts/fuzz-common.sh
. scripts/fuzz-common.sh

mkdir -p "$dir"
fuzz_build "$dir" "$(nproc)" >"$dir/fuzz-build.log" 2>&1 || { tail -n 40 "$dir/fuzz-build.log"; exit 1; }
fuzz_make_seeds "$dir"

scratch=$(fuzz_scratch_dir)
fuzz_remove_at_exit "$scratch"
findings="$dir/fuzz-long/findings"
mkdir -p "$findings"
failed=0
report=()

# All targets run at once, the workers shared out among them.
per_target=$(( workers / ${#targets[@]} ))
[ "$per_target" -ge 1 ] || per_target=1
per_worker=$(( (runs + per_target - 1) / per_target ))
start=$(date +%s)
declare -A pids_of
for target in "${targets[@]}"; do
  corpus="$dir/fuzz-long/$target/corpus"
  logs="$dir/fuzz-long/$target/logs"
  rm -rf "$logs"
  mkdir -p "$corpus" "$logs"
  echo "fuzz long: $target: $per_target workers x $per_worker executions ${time_limit[*]}"
  pids=""
  for w in $(seq 1 "$per_target"); do
    mkdir -p "$scratch/$target-$w"
    TMPDIR="$scratch/$target-$w" fuzz_run "$dir" "$target" "$corpus" "$findings" \
        -runs="$per_worker" "${time_limit[@]}" -reload=1 -seed="$w" >"$logs/worker-$w.log" 2>&1 &
    pids="$pids $!"
  done
  pids_of[$target]=$pids
done

for target in "${targets[@]}"; do
  corpus="$dir/fuzz-long/$target/corpus"
  logs="$dir/fuzz-long/$target/logs"
  target_failed=0
  for pid in ${pids_of[$target]}; do wait "$pid" || target_failed=1; done
  seconds=$(( $(date +%s) - start ))
  executions=$(cat "$logs"/worker-*.log | grep -o 'stat::number_of_executed_units: *[0-9]*' | awk '{s += $2} END {print s + 0}')
  # Coverage of the whole corpus the workers built: one pass over it without fuzzing.
  TMPDIR="$scratch" fuzz_run "$dir" "$target" "$corpus" "$findings" -runs=0 >"$logs/measure.log" 2>&1 &
  wait $! || true
  measure=$(grep -E 'INITED|DONE' "$logs/measure.log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  files=$(find "$corpus" -type f | wc -l)
  bytes=$(du -sb "$corpus" | cut -f1)
  line="$target: $executions executions in ${seconds}s, $measure, corpus $files files ($bytes bytes)"
  if [ "$target_failed" -ne 0 ]; then
    failed=1
    line="$line, FINDING"
    for log in "$logs"/worker-*.log; do
      if grep -q -E 'ERROR|finding|runtime error|deadly signal|Timeout|out-of-memory' "$log"; then tail -n 60 "$log"; fi
    done
    fuzz_print_findings "$findings" "$target"
  fi
  echo "fuzz long: $line"
  report+=("$line")
done

echo "== fuzz long: summary"
printf '  %s\n' "${report[@]}"
exit "$failed"
