#!/usr/bin/env bash
# A short fuzz pass of every libFuzzer target (fuzz/): builds them with clang-14 under ASan,
# UBSan and coverage in build-fuzz/, makes the seed corpora from fixtures and ../shared/corpus,
# and runs each target for FUZZ_SECONDS (default 60), all at once. Fails on any finding:
# the input is kept in build-fuzz/fuzz-findings/ and printed in base64.
# Skips cleanly (exit 0) when clang-14 or its libFuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-14 >/dev/null 2>&1 || ! command -v clang++-14 >/dev/null 2>&1; then
  echo "fuzz smoke: clang-14 not found, skipped"
  exit 0
fi
if ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz smoke: the libFuzzer runtime of clang-14 (libclang-rt-14-dev) is missing, skipped"
  exit 0
fi

seconds=${FUZZ_SECONDS:-60}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc)
targets=(fuzz_repair_database fuzz_analyze_table fuzz_repair_field_value fuzz_read_memo_text)

# shellcheck source=scripts/fuzz-common.sh
. scripts/fuzz-common.sh

echo "fuzz smoke: building the fuzz targets with clang-14 in $dir"
mkdir -p "$dir"
fuzz_build "$dir" "$jobs" >"$dir/fuzz-build.log" 2>&1 || { tail -n 60 "$dir/fuzz-build.log"; echo "fuzz smoke: build failed"; exit 1; }
fuzz_make_seeds "$dir"

# The targets run at once, one process each, so the pass takes FUZZ_SECONDS also on 2 cores.
scratch=$(fuzz_scratch_dir)
fuzz_remove_at_exit "$scratch"
findings="$dir/fuzz-findings"
rm -rf "$findings" "$dir/fuzz-work"
mkdir -p "$findings"

pids=()
names=()
for target in "${targets[@]}"; do
  work="$dir/fuzz-work/$target"
  mkdir -p "$work" "$scratch/$target"
  TMPDIR="$scratch/$target" fuzz_run "$dir" "$target" "$work" "$findings" \
      -max_total_time="$seconds" >"$dir/fuzz-work/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done

failed=0
for i in "${!pids[@]}"; do
  target=${names[$i]}
  log="$dir/fuzz-work/$target.log"
  if wait "${pids[$i]}"; then
    echo "fuzz smoke: $target: $(fuzz_summary "$log")"
  else
    failed=1
    echo "fuzz smoke: $target: FINDING"
    tail -n 60 "$log"
    fuzz_print_findings "$findings" "$target"
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz smoke: findings above (inputs in $findings)"
  exit 1
fi
echo "fuzz smoke: ${#targets[@]} targets, no finding"
