#!/usr/bin/env bash
# `dozovu --report` runs the report's own program, dozovu-report, found from
# where the program itself lies (beside it, or in ../libexec/dozovu/), never
# through PATH: a copy of the program without it says so and ends with
# status 1, even with a dozovu-report on PATH; the test's program itself
# neither links nor loads the report's JSON library. Needs no terminal.
source "$(dirname "$0")/base.sh"

e2e_need_program
record="$E2E_WORK/runs.jsonl"
printf '%s\n' '{"record":"start","run":"r1","seq":1,"format":2,"version":"1.0.0","candidate":"K-1","started":"2026-12-24T10:00:00Z","local":"2026-12-24T11:00:00+01:00","host":null,"columns":80,"rows":25,"term":null}' >"$record"

# As built: the helper beside the program.
out="$("$DOZOVU_BIN" --report "$record" --csv </dev/null 2>&1)" || e2e_fail "the report failed: $out"
grep -q '^r1,K-1,' <<<"$out" || e2e_fail "the report printed: $out"

# A copy of the program alone, with a stand-in on PATH that must not run.
mkdir -p "$E2E_WORK/alone" "$E2E_WORK/path"
cp "$DOZOVU_BIN" "$E2E_WORK/alone/dozovu"
printf '#!/bin/sh\necho stand-in ran\n' >"$E2E_WORK/path/dozovu-report"
chmod +x "$E2E_WORK/path/dozovu-report"
status=0
out="$(PATH="$E2E_WORK/path:$PATH" "$E2E_WORK/alone/dozovu" --report "$record" </dev/null 2>&1)" || status=$?
[ "$status" = 1 ] || e2e_fail "without its report the program ended with $status: $out"
[ "$out" = "dozovu: chybi pomocny program dozovu-report (ma byt vedle programu dozovu)." ] ||
  e2e_fail "without its report the program said: $out"

# Flags that do not go together are the program's to refuse, helper or not.
status=0
out="$("$E2E_WORK/alone/dozovu" --report "$record" --items --answers </dev/null 2>&1)" || status=$?
[ "$status" = 2 ] || e2e_fail "bad report flags ended with $status: $out"

# The test's program holds nothing of simdjson.
if command -v readelf >/dev/null 2>&1; then
  readelf -d "$DOZOVU_BIN" | grep -q 'libsimdjson' && e2e_fail "the program links simdjson"
  nm -D "$DOZOVU_BIN" 2>/dev/null | grep -q 'simdjson' && e2e_fail "the program imports simdjson"
fi
echo "report helper: run from beside the program; a copy alone says it cannot start it (status 1), a stand-in on PATH untouched; the program holds no simdjson"
