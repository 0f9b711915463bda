#!/usr/bin/env bash
# Installs a build into a scratch prefix and builds a C program against it
# twice: through the CMake package (shared and static library) and through
# pkg-config (shared library); each program is run.
#   check-install.sh BUILD_DIR SCRATCH_DIR C_COMPILER C_SOURCE [-Werror]
set -euo pipefail
build=${1:?build directory}
scratch=${2:?scratch directory}
cc=${3:?C compiler}
src=${4:?C program}
werror=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# No internal header may be installed.
if find "$prefix" -name '*Priv.h' | grep -q .; then
  echo "check-install: internal headers installed:" >&2
  find "$prefix" -name '*Priv.h' >&2
  exit 1
fi

gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S "$here/consumer" -B "$scratch/consumer" "${gen[@]}" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
      -DZQRT_CONSUMER_SOURCE="$src" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer_shared"
"$scratch/consumer/consumer_static"

if ! command -v pkg-config >/dev/null; then
  echo "check-install: CMake package works; pkg-config not installed, its half skipped"
  exit 0
fi
pcdir=$(dirname "$(find "$prefix" -name zqrt.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs zqrt)
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Wpedantic $werror "$src" -o "$scratch/consumer_pc" $flags
LD_LIBRARY_PATH=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir zqrt) "$scratch/consumer_pc"
echo "check-install: CMake package and pkg-config both work"
