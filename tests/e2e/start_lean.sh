#!/usr/bin/env bash
# What runs before main at every start: not the standard streams' set-up
# (std::ios_base::Init, run by every file that includes <iostream>, and
# with it the whole C++ locale), which costs about 300 kB at start-up; only
# --report writes through streams, and it makes its own. Read from the
# program's symbols: defined (the C++ runtime linked in) or imported (the
# shared one). Needs no terminal.
source "$(dirname "$0")/base.sh"

e2e_need nm
e2e_need_program
symbols="$E2E_WORK/symbols"
{
  nm "$DOZOVU_BIN" 2>/dev/null
  nm -D "$DOZOVU_BIN" 2>/dev/null
} >"$symbols"
grep -q ' main$' "$symbols" || grep -q ' __libc_start_main' "$symbols" ||
  e2e_fail "no symbols read from $DOZOVU_BIN"
if grep -E '_ZNSt8ios_base4InitC[12]Ev' "$symbols" >"$E2E_WORK/found"; then
  e2e_fail "the program sets up the standard streams at start (a file includes <iostream>?): $(head -1 "$E2E_WORK/found")"
fi
# With the C++ runtime linked in (the default build), libm.so is not loaded
# either (about 330 kB at start-up): the few libm functions the program
# uses come from libm's archive, and nothing may reach for another one
# unseen (the JSON library's binary formats did, through ldexp).
if command -v readelf >/dev/null 2>&1; then
  needed="$(readelf -d "$DOZOVU_BIN" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  if ! grep -q '^libstdc++' <<<"$needed" && grep -q '^libm\.so' <<<"$needed"; then
    e2e_fail "the static build loads libm.so; its libm symbols: $(nm -D --undefined-only "$DOZOVU_BIN" | awk '{print $2}' | tr '\n' ' ')"
  fi
fi
echo "PASS: no standard streams set up at start, no libm.so in the static build"
