// The page's record keeping without a browser: what site.json may say, the
// lines of a run kept in order with repeats dropped, what is still to be
// delivered, when a kept record may go, the retries' back-off.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const r = require("../../web/record.js");

const line = (seq, kind = "item") => JSON.stringify({ record: kind, run: "r1", seq });

test("site.json", () => {
  const base = "https://testy.example/dozovu/index.html";
  const cases = [
    [null, { mode: "download", once: false }],
    ["{}", { mode: "download", once: false }],
    ['{"record": {"once": true}}', { mode: "download", once: true }],
    ['{"record": {"post": "collect"}}', { mode: "post", url: "https://testy.example/dozovu/collect", once: false }],
    ['{"record": {"post": "https://sber.example/x", "once": true}}', { mode: "post", url: "https://sber.example/x", once: true }],
    ['{"record": {"message": "https://lms.example"}}', { mode: "message", origin: "https://lms.example", once: false }],
  ];
  for (const [text, want] of cases) assert.deepStrictEqual(r.siteSettings(text, base), want, text);
  const bad = ["{", "[]", '{"record": 1}', '{"record": {"post": 7}}', '{"record": {"post": ""}}',
    '{"record": {"post": "javascript:alert(1)"}}', '{"record": {"message": "https://a.example/path"}}',
    '{"record": {"message": "*"}}', '{"record": {"post": "x", "message": "https://a.example"}}',
    '{"record": {"once": "yes"}}', '{"record": {"sendto": "x"}}'];
  for (const text of bad) assert.throws(() => r.siteSettings(text, base), /site\.json/, text);
});

test("lines kept in order, repeats once, the end seen", () => {
  const rec = r.newRun("r1", "A", "2026-12-24T10:00:00Z", 0);
  const steps = [
    [line(1, "start"), true, 1],
    [line(2), true, 2],
    [line(2), true, 2],  // a repeat: dropped
    [line(4), false, 2],  // out of order: refused
    ["not json", false, 2],
    [line(3, "end"), true, 3],
  ];
  for (const [l, ok, count] of steps) {
    assert.strictEqual(r.addLine(rec, l, 1), ok, l);
    assert.strictEqual(rec.lines.length, count, l);
  }
  assert.ok(rec.ended);
  assert.deepStrictEqual(r.pending(rec), rec.lines);
  r.delivered(rec, 2);
  assert.deepStrictEqual(r.pending(rec), [line(3, "end")]);
  r.delivered(rec, 1);  // an older answer arriving late changes nothing
  assert.strictEqual(rec.sent, 2);
  r.delivered(rec, 9);
  assert.strictEqual(rec.sent, 3);
});

test("when a kept record may go", () => {
  const day = 24 * 3600 * 1000;
  const make = (ended, sent, downloaded) => {
    const rec = r.newRun("r", null, "", 100);
    rec.lines = ["a", "b"];
    rec.ended = ended;
    rec.sent = sent;
    rec.downloaded = downloaded;
    return rec;
  };
  const cases = [
    ["posted whole", make(true, 2, false), "post", 200, null, true],
    ["posted in part", make(true, 1, false), "post", 200, null, false],
    ["not ended", make(false, 2, false), "message", 200, null, false],
    ["downloaded, a newer one too", make(true, 0, true), "download", 200, 150, true],
    ["downloaded, nothing newer", make(true, 0, true), "download", 200, null, false],
    ["never downloaded", make(true, 0, false), "download", 200, 150, false],
    ["thirty days old", make(false, 0, false), "download", 100 + 31 * day, null, true],
  ];
  for (const [name, rec, mode, now, newest, want] of cases) {
    assert.strictEqual(r.mayDrop(rec, mode, now, newest), want, name);
  }
});

test("back-off and file names", () => {
  assert.deepStrictEqual([1, 2, 3, 4, 7, 30].map(r.backoff), [1000, 2000, 4000, 8000, 60000, 60000]);
  const rec = r.newRun("r", "Žofie Šťastná/../x", "2026-12-24T10:00:00Z", 0);
  assert.strictEqual(r.fileName(rec), "dozovu-Zofie-Stastna-..-x-2026-12-24T10-00-00Z.jsonl");
  assert.strictEqual(r.fileName(r.newRun("r", null, "2026-12-24T10:00:00Z", 0)),
      "dozovu-bez-id-2026-12-24T10-00-00Z.jsonl");
});
