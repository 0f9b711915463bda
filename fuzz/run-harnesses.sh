#!/usr/bin/env bash
# Runs every built fuzz harness for a bounded time.
#   run-harnesses.sh BUILD_FUZZ_DIR SOURCE_FUZZ_DIR [SECONDS]
# Harnesses run side by side, ZQRT_FUZZ_JOBS at a time (default: the number of
# processors).  Exit status is non-zero when any harness found a failure; its
# log tail and the failing input are printed.
set -euo pipefail

bin_dir=${1:?build directory of the harnesses}
src_dir=${2:?source directory of the harnesses}
seconds=${3:-20}
jobs=${ZQRT_FUZZ_JOBS:-$(nproc)}

shopt -s nullglob
# One harness per source file; a stale program in the build tree is not run.
harnesses=()
for src in "$src_dir"/fuzz_*.cpp; do
  exe=$bin_dir/$(basename "$src" .cpp)
  if [[ ! -x $exe ]]; then
    echo "fuzz: $exe is not built" >&2
    exit 1
  fi
  harnesses+=("$exe")
done
if (( ${#harnesses[@]} == 0 )); then
  echo "fuzz: no harnesses built"
  exit 0
fi

mkdir -p "$bin_dir/logs" "$bin_dir/artifacts"

run_one() {
  local exe=$1 name subject work seeds dict
  name=$(basename "$exe")
  subject=${name#fuzz_}
  work=$bin_dir/corpus-work/$subject
  seeds=$src_dir/corpus/$subject
  mkdir -p "$work"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix="$bin_dir/artifacts/$subject-")
  dict=$src_dir/$subject.dict
  [[ -f $dict ]] && args+=(-dict="$dict")
  # New inputs go to the first (work) directory; the seed corpus stays as is.
  local dirs=("$work")
  [[ -d $seeds ]] && dirs+=("$seeds")
  "$exe" "${args[@]}" "${dirs[@]}" >"$bin_dir/logs/$subject.log" 2>&1
}

declare -A pid_of=()
failed=()
reap() {
  local p=$1 name=$2
  if wait "$p"; then
    echo "fuzz: $name ok ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$bin_dir/logs/${name#fuzz_}.log" | awk '{print $2}') runs)"
  else
    echo "fuzz: $name FAILED; log: $bin_dir/logs/${name#fuzz_}.log"
    tail -n 40 "$bin_dir/logs/${name#fuzz_}.log" | sed 's/^/    /'
    failed+=("$name")
  fi
}

running=()
for exe in "${harnesses[@]}"; do
  while (( ${#running[@]} >= jobs )); do
    reap "${running[0]}" "${pid_of[${running[0]}]}"
    running=("${running[@]:1}")
  done
  run_one "$exe" &
  pid_of[$!]=$(basename "$exe")
  running+=($!)
done
for p in "${running[@]}"; do
  reap "$p" "${pid_of[$p]}"
done

if (( ${#failed[@]} > 0 )); then
  echo "fuzz: ${#failed[@]} harness(es) failed: ${failed[*]}"
  ls -1 "$bin_dir/artifacts" | sed 's/^/    artifact: /'
  exit 1
fi
echo "fuzz: ${#harnesses[@]} harness(es) passed, ${seconds} s each"
