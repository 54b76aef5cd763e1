// The page's record keeping without a browser: what site.json and the
// address may say, the lines of a run kept in order with repeats dropped,
// what is still to be delivered and in what batches, when a kept record may
// go, the posts' deadline, back-off and refusals, the embedding page's
// origin, the heartbeat's body, the result line's words.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const r = {
  ...require("../../web/record_site.js"),
  ...require("../../web/record_keep.js"),
  ...require("../../web/record_send.js"),
  ...require("../../web/record_result.js"),
};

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
    // A class server's answer: the token goes on the post and heartbeat addresses.
    ['{"record":{"post":"collect"},"token":"Ab_9-x","candidate":"K-1","station":null,"alive":"alive"}',
      { mode: "post", url: "https://testy.example/dozovu/collect?t=Ab_9-x", once: false, token: "Ab_9-x",
        candidate: "K-1", station: null, alive: "https://testy.example/dozovu/alive?t=Ab_9-x" }],
    ['{"record":{"post":"collect?x=1"},"token":"a+b/c"}',
      { mode: "post", url: "https://testy.example/dozovu/collect?x=1&t=a%2Bb%2Fc", once: false, token: "a+b/c" }],
    ['{"candidate":null,"station":"Ucebna 3"}', { mode: "download", once: false, candidate: null, station: "Ucebna 3" }],
    ['{"stationFromAddress":true}', { mode: "download", once: false, stationFromAddress: true }],
    ['{"alive":"https://x.example/a"}', { mode: "download", once: false, alive: "https://x.example/a" }],
    ['{"record":{},"later":1}', { mode: "download", once: false }],  // a key of a later server is left alone
  ];
  for (const [text, want] of cases) assert.deepStrictEqual(r.siteSettings(text, base), want, text);
  const bad = ["{", "[]", '{"record": 1}', '{"record": {"post": 7}}', '{"record": {"post": ""}}',
    '{"record": {"post": "javascript:alert(1)"}}', '{"record": {"message": "https://a.example/path"}}',
    '{"record": {"message": "*"}}', '{"record": {"post": "x", "message": "https://a.example"}}',
    '{"record": {"once": "yes"}}', '{"record": {"sendto": "x"}}',
    // Credentials in an address: fetch would throw at every post.
    '{"record": {"post": "https://user:pw@sber.example/x"}}', '{"record": {"post": "https://user@sber.example/x"}}',
    '{"record": {"post": "https://:pw@sber.example/x"}}', '{"alive": "https://u:p@x.example/a"}',
    '{"alive": "ftp://x.example/a"}', '{"alive": 1}',
    '{"token": ""}', '{"token": "a b"}', '{"token": 5}', '{"token": "\\u00e9"}', '{"token": "' + "t".repeat(513) + '"}',
    '{"candidate": 7}', '{"candidate": "\\ud800"}', '{"station": ["x"]}', '{"station": "\\udc00x"}',
    '{"stationFromAddress": "yes"}'];
  for (const text of bad) assert.throws(() => r.siteSettings(text, base), /site\.json/, text);
  assert.throws(() => r.siteSettings('{"record": {"post": "https://u:p@a.example/"}}', base), /jmeno ani heslo/);
});

test("the address's parameters, strictly UTF-8", () => {
  const cases = [
    ["", "candidate", null],
    ["?candidate=A-17", "candidate", "A-17"],
    ["?x=1&candidate=%C5%BDofie+%C5%A0&y", "candidate", "\u017dofie \u0160"],
    ["?candidate=", "candidate", ""],
    ["?candidate", "candidate", ""],
    ["?candidate=a&candidate=b", "candidate", "a"],  // the first, as URLSearchParams.get
    ["?cand%69date=x", "candidate", "x"],
    ["?candidate=50%", "candidate", "50%"],  // a lone % stays, as the browser's own reading
    ["?candidate=%F0%9F%98%80", "candidate", "\u{1f600}"],
    ["?candidate=%EF%BB%BFa", "candidate", "\ufeffa"],  // a BOM is kept, never eaten
    // Not UTF-8: refused, never U+FFFD.
    ["?candidate=%FF", "candidate", undefined],
    ["?candidate=%ED%A0%80", "candidate", undefined],  // a surrogate
    ["?candidate=A%C3", "candidate", undefined],  // cut short
    ["?candidate=%C0%80", "candidate", undefined],  // overlong
    ["?t=abc&candidate=%FF", "t", "abc"],
    ["?station=Ucebna%203", "station", "Ucebna 3"],
  ];
  for (const [search, name, want] of cases) assert.strictEqual(r.queryParam(search, name), want, search);
  for (const [search, name] of [["?candidate=A-17&x=%C3%A9", "candidate"], ["?t=a%2Bb&candidate=x", "t"]]) {
    assert.strictEqual(r.queryParam(search, name), new URLSearchParams(search).get(name), "as URLSearchParams: " + search);
  }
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
  assert.deepStrictEqual(Object.keys(r.stored({ ...rec, page: 1 })).sort(),
      ["at", "candidate", "downloaded", "ended", "lines", "refused", "run", "sent", "started"]);
});

test("batches: as many lines as fit, at least one", () => {
  const cases = [
    [[], 100, 0],
    [["aaaa"], 1, 1],  // one line always goes (a receiver's limit is its own)
    [["aaaa", "bbbb", "cccc"], 10, 2],  // 5 bytes a line with its newline
    [["aaaa", "bbbb", "cccc"], 9, 1],
    [["aaaa", "bbbb", "cccc"], 15, 3],
    [["\u017e\u017e", "a"], 5, 1],  // bytes, not characters: 4 + 1, then 2
    [["\u017e\u017e", "a"], 7, 2],
  ];
  for (const [lines, max, want] of cases) assert.strictEqual(r.batchOf(lines, max), want, JSON.stringify([lines, max]));
  assert.ok(r.MAX_BODY <= 64 * 1024 - 16 * 1024, "a batch stays under a class server's body limit");
});

test("when a kept record may go", () => {
  const day = 24 * 3600 * 1000;
  const make = (ended, sent, downloaded, refused = null) => {
    const rec = r.newRun("r", null, "", 100);
    rec.lines = ["a", "b"];
    rec.ended = ended;
    rec.sent = sent;
    rec.downloaded = downloaded;
    rec.refused = refused;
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
    ["refused by the receiver: kept", make(true, 0, false, 403), "post", 200, null, false],
    ["refused, downloaded, a newer one too", make(true, 0, true, 403), "post", 200, 150, true],
    ["refused, thirty days old", make(true, 0, false, 403), "post", 100 + 31 * day, null, true],
  ];
  for (const [name, rec, mode, now, newest, want] of cases) {
    assert.strictEqual(r.mayDrop(rec, mode, now, newest), want, name);
  }
});

test("back-off, refusals for good and file names", () => {
  assert.deepStrictEqual([1, 2, 3, 4, 7, 30].map(r.backoff), [1000, 2000, 4000, 8000, 60000, 60000]);
  const statuses = [[400, true], [403, true], [404, true], [413, true], [408, false], [429, false],
    [500, false], [503, false], [302, false]];
  for (const [status, want] of statuses) assert.strictEqual(r.refusedForGood(status), want, String(status));
  const rec = r.newRun("r", "Žofie Šťastná/../x", "2026-12-24T10:00:00Z", 0);
  assert.strictEqual(r.fileName(rec), "dozovu-Zofie-Stastna-..-x-2026-12-24T10-00-00Z.jsonl");
  assert.strictEqual(r.fileName(r.newRun("r", null, "2026-12-24T10:00:00Z", 0)),
      "dozovu-bez-id-2026-12-24T10-00-00Z.jsonl");
});

// A poster over a fake fetch and fake timers: answers are given by hand.
function fakePoster(rec) {
  const calls = [];
  const timers = [];
  const changes = [];
  const log = { sent: [], refused: [] };
  const poster = r.makePoster({
    url: "https://x.example/collect?t=T",
    next: () => (r.pending(rec).length > 0 && rec.refused === null ? rec : null),
    sent: (x, upTo) => { log.sent.push(upTo); r.delivered(x, upTo); },
    refused: (x, status) => { log.refused.push(status); x.refused = status; },
    changed: () => changes.push(poster.failures()),
    fetch: (url, init) => new Promise((resolve, reject) => {
      init.signal.addEventListener("abort", () => reject(new Error("aborted")));
      calls.push({ url, init, resolve, reject });
    }),
    setTimeout: (fn, ms) => { timers.push({ fn, ms, live: true }); return timers.length; },
    clearTimeout: (id) => { if (id > 0) timers[id - 1].live = false; },
  });
  const fire = (ms) => {
    const t = timers.find((x) => x.live && x.ms === ms);
    assert.ok(t, "a timer of " + ms + " ms: " + JSON.stringify(timers.filter((x) => x.live)));
    t.live = false;
    t.fn();
  };
  const settle = () => new Promise((res) => setImmediate(res));
  return { poster, calls, timers, changes, log, fire, settle };
}

test("posts: a deadline, back-off after failures, a refusal stops them, a 2xx marks them delivered", async () => {
  const rec = r.newRun("r1", null, "", 0);
  for (let i = 1; i <= 3; ++i) r.addLine(rec, line(i), 0);
  const f = fakePoster(rec);
  f.poster.kick();
  assert.strictEqual(f.calls.length, 1);
  const first = f.calls[0].init;
  assert.strictEqual(first.body, [line(1), line(2), line(3)].join("\n") + "\n");
  assert.strictEqual(first.headers["Content-Type"], "text/plain;charset=utf-8");
  assert.strictEqual(first.credentials, "omit");
  f.poster.kick();
  assert.strictEqual(f.calls.length, 1, "one request in flight");
  // No answer: the deadline aborts it, and the back-off begins.
  f.fire(r.POST_DEADLINE_MS);
  await f.settle();
  assert.strictEqual(f.poster.failures(), 1);
  assert.strictEqual(rec.sent, 0, "nothing delivered");
  f.poster.kick();
  assert.strictEqual(f.calls.length, 1, "a new line waits for the back-off");
  f.fire(1000);
  assert.strictEqual(f.calls.length, 2, "tried again after 1 s");
  f.calls[1].resolve({ ok: false, status: 503 });
  await f.settle();
  f.fire(2000);
  f.calls[2].resolve({ ok: false, status: 429 });  // come back later: a failure, not a refusal
  await f.settle();
  assert.strictEqual(f.poster.failures(), 3);
  assert.ok(f.poster.failing());
  f.fire(4000);
  f.calls[3].resolve({ ok: true, status: 204 });
  await f.settle();
  assert.deepStrictEqual(f.log.sent, [3]);
  assert.strictEqual(rec.sent, 3);
  assert.strictEqual(f.poster.failures(), 0);
  assert.deepStrictEqual(f.changes, [1, 2, 3, 0], "every change of the failures told");
  assert.strictEqual(f.calls.length, 4, "nothing more to send");
  // The next line is refused for good: kept, never posted again.
  r.addLine(rec, line(4), 0);
  f.poster.kick();
  f.calls[4].resolve({ ok: false, status: 403 });
  await f.settle();
  assert.deepStrictEqual(f.log.refused, [403]);
  assert.strictEqual(rec.sent, 3);
  f.poster.kick(true);
  assert.strictEqual(f.calls.length, 5, "refused lines are not posted again");
  assert.ok(!f.timers.some((t) => t.live && t.ms !== r.POST_DEADLINE_MS), "no retry after a refusal");
});

test("posts: big records in batches under the body limit", async () => {
  const rec = r.newRun("r1", null, "", 0);
  const big = (seq) => JSON.stringify({ record: "item", run: "r1", seq, typed: "x".repeat(9000) });
  for (let i = 1; i <= 5; ++i) r.addLine(rec, big(i), 0);
  const f = fakePoster(rec);
  f.poster.kick();
  for (let n = 0; n < 2; ++n) {
    assert.ok(new TextEncoder().encode(f.calls[n].init.body).length <= r.MAX_BODY, "batch " + n);
    f.calls[n].resolve({ ok: true, status: 204 });
    await f.settle();
  }
  assert.deepStrictEqual(f.log.sent, [3, 5], "three lines, then the other two");
  assert.strictEqual(f.calls.length, 2);
});

test("the embedding page's origin", () => {
  const cases = [
    [{ ancestorOrigins: ["https://lms.example"] }, "https://lms.example"],
    [{ ancestorOrigins: ["null"] }, "null"],  // a sandboxed frame: never the one named
    [{ ancestorOrigins: [] }, null],
    [{}, null],  // the browser does not tell: a first message will
  ];
  for (const [loc, want] of cases) assert.strictEqual(r.parentOriginOf(loc), want, JSON.stringify(loc));
  assert.strictEqual(r.originState(null, "https://lms.example"), "unknown");
  assert.strictEqual(r.originState("https://lms.example", "https://lms.example"), "ok");
  assert.strictEqual(r.originState("https://evil.example", "https://lms.example"), "different");
  assert.strictEqual(r.originState("null", "https://lms.example"), "different");
});

test("the heartbeat's body", () => {
  const cases = [
    ["before a run", { run: null, item: null, clock: null, held: "", running: false }, false,
      { run: null, item: null, secondsLeft: null, pause: null }],
    ["an item, the countdown", { run: "r1", item: 11, clock: { minutes: 38, seconds: 5 }, held: "", running: true }, false,
      { run: "r1", item: 11, secondsLeft: 2285, pause: null }],
    ["the pause key", { run: "r1", item: 11, clock: { minutes: 1, seconds: 0 }, held: "pause-key", running: true }, false,
      { run: "r1", item: 11, secondsLeft: 60, pause: "pause-key" }],
    ["hidden, before the program hears it", { run: "r1", item: 3, clock: null, held: "", running: true }, true,
      { run: "r1", item: 3, secondsLeft: null, pause: "hidden" }],
    ["shown again, before the program hears it", { run: "r1", item: 3, clock: null, held: "hidden", running: true }, false,
      { run: "r1", item: 3, secondsLeft: null, pause: null }],
    ["the pause key, then hidden", { run: "r1", item: 3, clock: null, held: "pause-key", running: true }, true,
      { run: "r1", item: 3, secondsLeft: null, pause: "pause-key" }],
    ["too small", { run: "r1", item: 3, clock: null, held: "too-small", running: true }, false,
      { run: "r1", item: 3, secondsLeft: null, pause: "too-small" }],
    ["hidden after the end: no pause", { run: "r1", item: 80, clock: null, held: "", running: false }, true,
      { run: "r1", item: 80, secondsLeft: null, pause: null }],
    ["a cause the server does not know", { run: "r1", item: 3, clock: null, held: "suspend", running: true }, false,
      { run: "r1", item: 3, secondsLeft: null, pause: null }],
  ];
  for (const [name, state, hidden, want] of cases) assert.deepStrictEqual(r.beatOf(state, hidden), want, name);
});

test("the result line's words", () => {
  const base = { delivered: false, stored: true, refused: null, failures: 0, failing: false, origin: "unknown",
    downloaded: null };
  const text = (words) => words.map((w) => (typeof w === "string" ? w : "[" + w.link + "]")).join("");
  const cases = [
    // post
    ["sent", { mode: "post", delivered: true }, /^Vysledek byl odeslan: prijemce potvrdil/, false],
    ["not yet sent", { mode: "post" }, /zatim nebyl odeslan\. Je ulozen v tomto prohlizeci.*nechte prosim stranku otevrenou.*k tomuto pocitaci vratte/, false],
    ["the receiver keeps failing", { mode: "post", failures: 4, failing: true },
      /opakovane nepodarilo odeslat \(neuspesnych pokusu: 4\): prijemce je nedostupny nebo hlasi chybu\. Je ulozen v tomto prohlizeci/, true],
    ["at risk", { mode: "post", stored: false }, /nebyl odeslan\. Prohlizec ho nemuze ulozit.*by se ztratil/, true],
    ["at risk, failing", { mode: "post", stored: false, failures: 5, failing: true }, /opakovane nepodarilo odeslat.*Prohlizec ho nemuze ulozit.*by se ztratil/, true],
    ["refused", { mode: "post", refused: 403 }, /odmitl \(odpoved 403\).*\[Ulozte zaznam do souboru\] a predejte/, true],
    ["refused, at risk", { mode: "post", refused: 413, stored: false }, /odmitl \(odpoved 413\).*by se ztratil/, true],
    ["sent, storage refused: nothing at risk", { mode: "post", delivered: true, stored: false }, /^Vysledek byl odeslan[^]*$/, false],
    // download
    ["to save", { mode: "download" }, /nikam neodesila: \[ulozte zaznam do souboru\] a predejte ho tomu, kdo vam test zadal/, true],
    ["to save, at risk", { mode: "download", stored: false }, /nikam neodesila.*by se ztratil/, true],
    ["saved", { mode: "download", downloaded: "dozovu-A-x.jsonl" }, /nabidnut ke stazeni jako soubor dozovu-A-x\.jsonl.*Predejte ho/, true],
    // message
    ["passed on", { mode: "message", delivered: true, origin: "ok" }, /^Vysledek byl predan strance/, false],
    ["another page", { mode: "message", origin: "different" }, /nelze predat.*neni to stranka.*\[Ulozte zaznam/, true],
    ["a page not known", { mode: "message", origin: "unknown" }, /nelze predat.*nelze overit/, true],
  ];
  for (const [name, s, pattern, link] of cases) {
    const words = r.resultWords({ ...base, ...s });
    assert.match(text(words), pattern, name);
    assert.strictEqual(words.some((w) => typeof w !== "string"), link, name + ": the download offered");
    assert.match(text(words), /^[\x20-\x7e]*$/, name + ": plain ASCII");
  }
  assert.doesNotMatch(text(r.resultWords({ ...base, mode: "post", delivered: true, stored: false })), /ztratil/);
});
