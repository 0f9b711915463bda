#!/usr/bin/env bash
# Runs one example program.
#   run-example.sh SOURCE_DIR PROGRAM SCRATCH_DIR [EMULATOR...]
# Without SOURCE_DIR/<name>.run the program runs with no arguments and must
# exit with 0.  With it, the script is run with `example ARGS...` starting
# the program, `example_program NAME ARGS...` starting another example
# program, and EXAMPLE_TMP naming an empty scratch directory.
set -euo pipefail
src_dir=$1
program=$2
EXAMPLE_TMP=$3
shift 3
emulator=("$@")

name=$(basename "$program")
rm -rf "$EXAMPLE_TMP"
mkdir -p "$EXAMPLE_TMP"
export EXAMPLE_TMP

example() {
  "${emulator[@]}" "$program" "$@"
}

# Starts another example program of the same build, e.g. one that writes
# the file this one reads: example_program NAME ARGS...
example_program() {
  local name=$1
  shift
  "${emulator[@]}" "$(dirname "$program")/$name" "$@"
}

echo "== $name"
if [[ -f $src_dir/$name.run ]]; then
  # shellcheck disable=SC1090
  source "$src_dir/$name.run"
else
  example
fi
