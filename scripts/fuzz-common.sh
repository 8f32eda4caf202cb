# Shared by fuzz-smoke.sh and fuzz-long.sh (sourced, not run).

# fuzz_build DIR JOBS: configures DIR with clang-14 and the fuzz build, and builds the engines and
# the fuzz targets with warnings as errors (so that every engine source is known to compile
# warning-free with clang too; the desktop programs are built by the GCC builds only).
fuzz_build() {
  local dir=$1 jobs=$2
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUITE_BUILD_FUZZ=ON -DSUITE_WERROR=ON -DBUILD_TESTING=OFF -DSUITE_BUILD_BENCH=OFF -DSUITE_BUILD_PROGRAMS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs"
}

# fuzz_make_seeds DIR: the seed corpora in DIR/fuzz-seeds/<target>, made anew from the fixtures
# and ../shared/corpus (when present).
fuzz_make_seeds() {
  local dir=$1
  rm -rf "$dir/fuzz-seeds"
  "$dir/fuzz/make_fuzz_seeds" "$dir/fuzz-seeds" ../shared/corpus
}

# The per-target options: input size limit and dictionary.
fuzz_target_options() {
  case $1 in
    fuzz_repair_database) echo "-max_len=32768 -dict=fuzz/mdb.dict" ;;
    fuzz_analyze_table) echo "-max_len=65536 -dict=fuzz/dbf.dict" ;;
    fuzz_repair_field_value) echo "-max_len=320 -dict=fuzz/dbf.dict" ;;
    fuzz_read_memo_text) echo "-max_len=20000 -dict=fuzz/dbf.dict" ;;
  esac
}

# fuzz_run DIR TARGET WORK FINDINGS [libFuzzer options...]: one fuzzer process over the working
# corpus WORK (new inputs go there) and the target's seeds; call it in the background (it
# replaces its subshell by the fuzzer, so $! is the fuzzer's own pid and it can be stopped).
# A run that takes longer than 30 s or grows past 2 GB is a finding too. ASan keeps 16 MB of
# freed memory in quarantine instead of 256 MB: a use after free within a run is still found,
# and the work database's many small allocations do not touch fresh pages at every run
# (twice the executions a second).
fuzz_run() {
  local dir=$1 target=$2 work=$3 findings=$4
  shift 4
  # shellcheck disable=SC2046
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    exec "$dir/fuzz/$target" $(fuzz_target_options "$target") -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" "$@" "$work" "$dir/fuzz-seeds/$target"
}

# fuzz_summary LOG: executions, coverage and corpus of a finished run.
fuzz_summary() {
  local log=$1 runs last
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9a-zA-Z]+' || true)
  echo "$runs executions, $last"
}

# fuzz_print_findings FINDINGS TARGET: the inputs of the findings, in base64 (they are small).
fuzz_print_findings() {
  local findings=$1 target=$2 f
  for f in "$findings/$target"-*; do
    [ -e "$f" ] || continue
    echo "  input $f ($(stat -c %s "$f") bytes), base64:"
    if [ "$(stat -c %s "$f")" -le 65536 ]; then base64 -w 0 "$f"; echo; else echo "  (too large to print)"; fi
  done
}

# fuzz_scratch_dir: a fresh private folder for the fuzzers' TMPDIR (their input files and the
# engines' work databases), on /dev/shm when it is there: the Access engine makes a work
# database for every input, and a disk file system costs it most of its time.
fuzz_scratch_dir() {
  local base=${TMPDIR:-/tmp}
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
  mktemp -d "$base/suite-fuzz.XXXXXX"
}

# fuzz_remove_at_exit SCRATCH: removes SCRATCH when the script ends, also when it is stopped
# (INT, TERM), but only after the fuzzers still running have been stopped and have ended: a
# fuzzer whose TMPDIR vanishes under it aborts, and its input would be kept as a finding.
fuzz_remove_at_exit() {
  # shellcheck disable=SC2064
  trap "fuzz_stop_children; rm -rf '$1'" EXIT
  trap 'exit 130' INT TERM
}

# fuzz_stop_children: stops the fuzzers started in the background and waits for them.
fuzz_stop_children() {
  local pids
  pids=$(jobs -p)
  # shellcheck disable=SC2086
  if [ -n "$pids" ]; then kill -TERM $pids 2>/dev/null || true; fi
  wait || true
}
