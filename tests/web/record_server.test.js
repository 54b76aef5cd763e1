// The page against a class server (a stand-in here, to the protocol the
// server keeps): a personal link's token and candidate passed on to
// site.json, the server's candidate and station on the start line, posts
// and heartbeats with the token, heartbeats that follow the run, its pauses
// and the tab's visibility; a link the server does not know; lines the
// server refuses for good (kept, never posted again, offered for download);
// a station named by the address where the site allows it.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const lib = require("./lib");
const rl = require("./record_lib");

const env = lib.useBrowser(rl.serveWithReceiver);

const TOKEN = "Zk9_u-3Qx";
function classServer(extra = {}) {
  return (query) => {
    const t = query.get("t");
    if (t === TOKEN) {
      return { status: 200, body: JSON.stringify({ record: { post: "collect" }, token: TOKEN, candidate: "K-1",
        station: "Ucebna 3", alive: "alive", ...extra }) };
    }
    return { status: t === null ? 403 : 404, body: "" };
  };
}

function fresh(site) {
  env.server.site = site;
  env.server.bodies = [];
  env.server.posts = [];
  env.server.beats = [];
  env.server.requests = [];
  env.server.up = true;
}

function setHidden(frame, hidden) {
  return frame.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

const beats = () => env.server.beats.map((b) => ({ ...b, body: JSON.parse(b.body) }));

test("a personal link: the server's candidate and station, the token on every post and heartbeat", async () => {
  fresh(classServer());
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.clock.install();
    await page.goto(env.server.url + "?t=" + TOKEN + "&candidate=JINY");
    await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "the title");
    assert.ok(env.server.requests.includes("GET /site.json?t=" + TOKEN + "&candidate=JINY"), env.server.requests.join("\n"));
    // The settings are read once the title is painted.
    await rl.until(() => page.evaluate(() => dozovuPage.settled()), (v) => v !== null, "the settings read");
    assert.strictEqual(await page.evaluate(() => dozovuRecord.candidate()), "K-1", "the server's, not the address's");
    assert.strictEqual(await page.evaluate(() => dozovuRecord.station()), "Ucebna 3");
    await rl.until(async () => beats(), (b) => b.length >= 1, "a heartbeat at once");
    assert.deepStrictEqual(beats()[0].body, { run: null, item: null, secondsLeft: null, pause: null });
    await rl.play(page, 0, 5);  // items 1 and 2 answered, item 3 shown
    const lines = await rl.until(() => rl.linesOf(env.server.bodies.join("")), (l) => l.some((x) => x.item === 2),
        "the lines posted");
    assert.strictEqual(lines[0].candidate, "K-1");
    assert.strictEqual(lines[0].station, "Ucebna 3");
    assert.ok(env.server.posts.every((p) => p.query === "?t=" + TOKEN), JSON.stringify(env.server.posts.map((p) => p.query)));
    const run = lines[0].run;

    // Every 15 s: the run, the item shown, the seconds left.
    const shown = env.server.beats.length;
    await page.clock.runFor(15000);
    const beat = await rl.until(() => beats().slice(shown), (b) => b.length > 0, "a heartbeat after 15 s");
    const b = beat[beat.length - 1];
    assert.strictEqual(b.query, "?t=" + TOKEN);
    assert.match(b.type, /^application\/json/);
    assert.strictEqual(b.body.run, run);
    assert.strictEqual(b.body.item, 3);
    assert.ok(b.body.secondsLeft > 2300 && b.body.secondsLeft <= 2400, JSON.stringify(b.body));
    assert.strictEqual(b.body.pause, null);

    // Hidden and shown: a heartbeat at once, each with its pause.
    let n = env.server.beats.length;
    await setHidden(page, true);
    const hidden = await rl.until(() => beats().slice(n), (x) => x.length > 0, "a heartbeat when hidden");
    assert.strictEqual(hidden[0].body.pause, "hidden");
    assert.strictEqual(hidden[0].body.run, run);
    n = env.server.beats.length;
    await setHidden(page, false);
    const back = await rl.until(() => beats().slice(n), (x) => x.length > 0, "a heartbeat when shown");
    assert.strictEqual(back[0].body.pause, null);

    // The pause key: the next heartbeat says so.
    await page.keyboard.press("Control+s");
    n = env.server.beats.length;
    const paused = await rl.until(async () => {
      await page.clock.runFor(15000);
      return beats().slice(n);
    }, (x) => x.some((y) => y.body.pause === "pause-key"), "a heartbeat while paused");
    assert.strictEqual(paused[paused.length - 1].body.item, 3);
    assert.deepStrictEqual(errors, []);
  });
});

test("a link the server does not know: a message instead of the test", async () => {
  for (const [query, what] of [["?t=NEZNAMY", "an unknown token: 404"], ["?t=", "an empty token: 404"],
    ["?t=%FF", "a token that is not UTF-8"]]) {
    fresh(classServer());
    await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
      const page = await context.newPage();
      await page.goto(env.server.url + query);
      await page.locator("#message").waitFor();
      assert.match(await page.locator("#message").textContent(), /Tento odkaz na test neni platny\. Test se nespusti/, what);
      assert.ok(!(await lib.readScreen(page)).text.includes("DO - ZOVU"), what + ": the test does not start");
    });
  }
  fresh(() => ({ status: 403, body: "" }));
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(env.server.url + "?t=" + TOKEN);
    await page.locator("#message").waitFor();
    assert.match(await page.locator("#message").textContent(), /odkaz na test neni platny/, "403");
    assert.deepStrictEqual(env.server.posts, []);
  });
});

test("lines the server refuses for good: kept, never posted again, the download offered and said so", async () => {
  fresh(classServer());
  env.server.up = 403;
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 }, acceptDownloads: true }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(env.server.url + "?t=" + TOKEN);
    await rl.play(page, 0, 5);
    await rl.until(async () => env.server.posts.length, (k) => k >= 1, "the first post");
    await rl.toRating(page, 2);
    assert.strictEqual(env.server.posts.length, 1, "refused once, never posted again: " + env.server.posts.length);
    await rl.resultLine(page, /^Prijemce vysledek odmitl \(odpoved 403\) a neprijme ho\. Ulozte zaznam do souboru a predejte ho tomu, kdo vam test zadal\.$/,
        "refused, said so");
    const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#record-download").click()]);
    assert.match(download.suggestedFilename(), /^dozovu-K-1-/);
    const stored = await page.evaluate(() => dozovuRecord.stored());
    assert.strictEqual(stored.length, 1);
    assert.strictEqual(stored[0].refused, 403);
    // The next visit posts nothing of it and offers it.
    await page.reload();
    await page.locator("#record-offer").waitFor();
    assert.match(await page.locator("#record-offer").textContent(), /prijemce odmitl: Ulozit zaznam behu \(K-1, /);
    await page.clock.runFor(120000);
    assert.strictEqual(env.server.posts.length, 1, "still never posted again");
  });
});

test("a station named by the address, where the site allows it, checked as a candidate id is", async () => {
  const cases = [
    ['{"stationFromAddress":true}', "?station=Ucebna%207&candidate=S-1", "Ucebna 7", null],
    ['{"stationFromAddress":true,"station":"Ucebna 3"}', "?candidate=S-1", "Ucebna 3", null],
    ['{"stationFromAddress":true,"station":"Ucebna 3"}', "?station=PC%2012", "PC 12", null],
    ['{"station":"Ucebna 3"}', "?station=PC%2012", "Ucebna 3", null],  // the address may not
    ["{}", "?station=PC%2012", null, null],
    ['{"stationFromAddress":true}', "?station=%3D1%2B1", null, /Nazev stanice neni platny \(plati pro nej pravidla ID uchazece: ID uchazece nesmi zacinat/],
    ['{"stationFromAddress":true}', "?station=", null, /Nazev stanice neni platny .*prazdne/],
    ['{"stationFromAddress":true}', "?station=%FF", null, /Nazev stanice v adrese neni platny text v UTF-8/],
    ['{"station":"=A1"}', "", null, /Nazev stanice neni platny/],
  ];
  for (const [site, query, station, refused] of cases) {
    fresh(site);
    await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
      const page = await context.newPage();
      await page.goto(env.server.url + query);
      const what = site + " " + query;
      if (refused) {
        await page.locator("#message").waitFor();
        assert.match(await page.locator("#message").textContent(), refused, what);
        assert.ok(!(await lib.readScreen(page)).text.includes("DO - ZOVU"), what + ": the test does not start");
        return;
      }
      await rl.play(page, 0, 3);
      const kept = await page.evaluate(() => dozovuRecord.kept());
      const start = JSON.parse(kept[0].lines[0]);
      assert.strictEqual(start.station, station, what);  // format 3: null when none
      assert.strictEqual(await page.evaluate(() => dozovuRecord.station()), station, what);
      assert.strictEqual(start.host, null, what + ": the host stays the machine's (none in a env.browser)");
    });
  }
});
