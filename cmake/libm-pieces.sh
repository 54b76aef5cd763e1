#!/bin/sh
# Takes the members of libm's archive that define SYMBOLs, with what they
# need from libm in turn, out into OUT_DIR and prints their paths, one per
# line. A symbol is left out (libm.so then gives it) when it or anything it
# needs is CPU-dispatched (an ifunc, which a dynamically linked program
# cannot take from the archive) or needs a symbol that neither libm's
# archive nor libc.so gives (libc's private errno, for one).
#
#   cmake/libm-pieces.sh NM AR LIBC_SO LIBM_A OUT_DIR SYMBOL...
#
# LIBM_A may be the linker script that names the archive, as glibc installs
# it.
set -eu

nm=$1 ar=$2 libc=$3 libm=$4 out=$5
shift 5

if ! "$ar" t "$libm" >/dev/null 2>&1; then
  libm=$(sed -n 's/.*GROUP *( *\([^ )]*\).*/\1/p' "$libm")
  [ -n "$libm" ] || exit 0
fi

mkdir -p "$out"
# What libc.so gives every program (not its GLIBC_PRIVATE symbols), and what
# the linker itself defines.
{
  "$nm" -D --defined-only "$libc" | awk '$NF !~ /@GLIBC_PRIVATE$/ { sub(/@.*/, "", $NF); print $NF }'
  echo _GLOBAL_OFFSET_TABLE_
} >"$out/libc.symbols"
"$nm" -A "$libm" 2>/dev/null >"$out/libm.symbols" || true

members=$(awk -v wanted="$*" '
  FNR == NR { libc[$0] = 1; next }
  {
    # archive:member:value type name, or archive:member: U name
    n = split($0, part, ":")
    if (n < 3) next
    member = part[2]
    k = split(part[3], f, " ")
    type = f[k - 1]; name = f[k]
    if (type == "U") { need[member] = need[member] " " name; next }
    if (type == "i") ifunc[member] = 1
    if (!(name in def)) def[name] = member
  }
  END {
    w = split(wanted, symbols, " ")
    for (s = 1; s <= w; s++) {
      if (!(symbols[s] in def)) continue
      delete take
      top = 0; stack[++top] = def[symbols[s]]; ok = 1
      while (top > 0 && ok) {
        m = stack[top--]
        if (m in take) continue
        take[m] = 1
        if (m in ifunc) { ok = 0; break }
        c = split(need[m], u, " ")
        for (i = 1; i <= c; i++) {
          if (u[i] in libc) continue
          if (!(u[i] in def)) { ok = 0; break }
          stack[++top] = def[u[i]]
        }
      }
      if (ok) for (m in take) chosen[m] = 1
    }
    for (m in chosen) print m
  }' "$out/libc.symbols" "$out/libm.symbols" | sort)

rm -f "$out/libc.symbols" "$out/libm.symbols"
for member in $members; do
  (cd "$out" && "$ar" x "$libm" "$member")
  echo "$out/$member"
done
