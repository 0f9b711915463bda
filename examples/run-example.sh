#!/usr/bin/env bash
# Runs one example program.
#   run-example.sh SOURCE_DIR PROGRAM SCRATCH_DIR [EMULATOR...]
# Without SOURCE_DIR/<name>.run the program runs with no arguments and must
# exit with 0.  With it, the script is run with `example ARGS...` starting
# the program and EXAMPLE_TMP naming an empty scratch directory.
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

echo "== $name"
if [[ -f $src_dir/$name.run ]]; then
  # shellcheck disable=SC1090
  source "$src_dir/$name.run"
else
  example
fi
