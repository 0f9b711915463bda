#!/usr/bin/env bash
# Checks that libzqrt.so exports the API and nothing else.
#   check-exports.sh NM LIBZQRT.so [HEADER_DIR]
# Fails on any defined dynamic symbol outside the API's names.  With
# HEADER_DIR it also lists functions that public C headers declare with
# ZQRT_API but the library does not define (a note, not a failure: modules
# land their declarations before their code).
set -euo pipefail
nm_tool=${1:?nm program}
lib=${2:?shared library}
hdr_dir=${3:-}

# C names: rtxName functions, g_Name and gName data.
c_api='^(rtx[A-Za-z0-9_]*|g_[A-Za-z0-9_]+|g[A-Z][A-Za-z0-9_]*)$'
# C++ names, demangled: members of ZQRT classes, their tables, and operator
# new/delete overloads that allocate on a context.
cxx_api='^(ZQRT[A-Za-z0-9_]*(::|<)|(vtable|VTT|typeinfo|typeinfo name) for ZQRT|(non-)?virtual thunk to ZQRT|operator (new|delete)(\[\])?\(.*ZQCTXT)'

syms=$("$nm_tool" -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }')
if [[ -z $syms ]]; then
  echo "check-exports: $lib exports nothing" >&2
  exit 1
fi

bad=()
while IFS= read -r s; do
  s=${s%%@*}                                   # drop a version suffix
  if [[ $s =~ $c_api ]]; then continue; fi
  if [[ $s == _Z* ]]; then
    d=$(c++filt -- "$s")
    if [[ $d =~ $cxx_api ]]; then continue; fi
    bad+=("$s  ($d)")
  else
    bad+=("$s")
  fi
done <<<"$syms"

count=$(wc -l <<<"$syms")
if (( ${#bad[@]} > 0 )); then
  echo "check-exports: ${#bad[@]} symbol(s) exported outside the API:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-exports: $count symbols, all in the API"

if [[ -n $hdr_dir ]]; then
  # Join each public C header into one line per declaration, without
  # comments and preprocessor lines, then take the name of each ZQRT_API
  # declaration.
  declared=$(for h in "$hdr_dir"/*.h; do
      case $(basename "$h") in *Priv.h|ZQRT*.h) continue ;; esac
      sed -e 's://.*$::' -e '/^[[:space:]]*#/d' "$h"
    done | tr '\n' ' ' | sed -e 's:/\*[^*]*\*\+\([^/*][^*]*\*\+\)*/: :g' |
    tr ';' '\n' | grep 'ZQRT_API' |
    sed -E -e 's/.*ZQRT_API//' -e 's/\(.*//' -e 's/\[.*//' -e 's/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*$/\1/' |
    sort -u)
  missing=$(comm -23 <(echo "$declared") <(sed 's/@.*//' <<<"$syms" | sort -u))
  if [[ -n $missing ]]; then
    echo "check-exports: note: declared with ZQRT_API but not defined ($(wc -l <<<"$missing")):"
    echo "$missing" | sed 's/^/  /'
  fi
fi
