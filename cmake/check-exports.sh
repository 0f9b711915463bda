#!/usr/bin/env bash
# Checks that libzqrt.so exports the API and nothing else.
#   check-exports.sh NM LIBZQRT.so [HEADER_DIR]
# Fails on any defined dynamic symbol outside the API's names, and (with
# HEADER_DIR) on a class of the class layer that is not exported.  With
# HEADER_DIR it also lists functions that public C headers declare with
# ZQRT_API but the library does not define (a note, not a failure: modules
# land their declarations before their code).
set -euo pipefail
nm_tool=${1:?nm program}
lib=${2:?shared library}
hdr_dir=${3:-}

# C names: rtxName functions, g_Name and gName data.
c_api='^(rtx[A-Za-z0-9_]*|g_[A-Za-z0-9_]+|g[A-Z][A-Za-z0-9_]*)$'
# C++ names, demangled: members of the class layer's classes, their tables,
# and the operator new/delete overloads that allocate on a context.  With
# HEADER_DIR the classes are exactly those its class headers (ZQRT*.h)
# declare with ZQRT_API, and each of them must be exported.
classes=()
if [[ -n $hdr_dir ]]; then
  mapfile -t classes < <(cat "$hdr_dir"/ZQRT*.h 2>/dev/null |
    sed -n -E 's/^[[:space:]]*class[[:space:]]+ZQRT_API[[:space:]]+(ZQRT[A-Za-z0-9_]*).*/\1/p' | sort -u)
fi
if (( ${#classes[@]} > 0 )); then
  cls="($(IFS='|'; echo "${classes[*]}"))"
else
  cls='ZQRT[A-Za-z0-9_]*'
fi
cxx_api="^(${cls}::|(vtable|VTT|typeinfo|typeinfo name) for ${cls}\$|(non-)?virtual thunk to ${cls}::|operator (new|delete)\(.*, ZQCTXT\*\)\$)"

syms=$("$nm_tool" -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }')
if [[ -z $syms ]]; then
  echo "check-exports: $lib exports nothing" >&2
  exit 1
fi

bad=()
demangled=()
while IFS= read -r s; do
  s=${s%%@*}                                   # drop a version suffix
  if [[ $s =~ $c_api ]]; then continue; fi
  if [[ $s == _Z* ]]; then
    d=$(c++filt -- "$s")
    if [[ $d =~ $cxx_api ]]; then demangled+=("$d"); continue; fi
    bad+=("$s  ($d)")
  else
    bad+=("$s")
  fi
done <<<"$syms"

# Every declared class leaves the library, and so do the heap operators.
if (( ${#classes[@]} > 0 )); then
  exported=$(printf '%s\n' "${demangled[@]}")
  for c in "${classes[@]}"; do
    if ! grep -q -E "^(${c}::|(vtable|typeinfo) for ${c}\$)" <<<"$exported"; then
      bad+=("class $c: declared with ZQRT_API but nothing of it is exported")
    fi
  done
  for op in new delete; do
    if ! grep -q -E "^operator ${op}\(.*, ZQCTXT\*\)\$" <<<"$exported"; then
      bad+=("operator $op on a context: not exported")
    fi
  done
fi

count=$(wc -l <<<"$syms")
if (( ${#bad[@]} > 0 )); then
  echo "check-exports: ${#bad[@]} symbol(s) exported outside the API, or missing:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-exports: $count symbols, all in the API (${#classes[@]} classes)"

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
