// The run's record in the page: the candidate from the address, every line
// kept in the browser's storage and delivered as site.json says: a download
// that `dozovu --report` reads, posts to a receiver (which may be down for a
// while), messages to an embedding page; a reload mid-run delivered at the
// next visit, a hidden tab as a pause, a bad candidate id refused.
"use strict";

const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const lib = require("./lib");
const rl = require("./record_lib");

const env = lib.useBrowser(rl.serveWithReceiver);

const { play, until, linesOf, twoItemsThenTimeOut } = rl;
const inContext = (options, body) => rl.inContext(env.browser, options, body);

function expectWholeRun(lines, candidate, how) {
  assert.strictEqual(lines[0].record, "start");
  assert.strictEqual(lines[0].candidate, candidate);
  assert.strictEqual(lines[0].term, null);
  assert.strictEqual(lines[0].columns, 80);
  assert.ok(lines[0].viewport.width > 0, JSON.stringify(lines[0]));
  lines.forEach((l, i) => assert.strictEqual(l.seq, i + 1, "numbered in order: " + JSON.stringify(l)));
  assert.ok(lines.some((l) => l.record === "countdown"));
  assert.deepStrictEqual(lines.filter((l) => l.record === "item").map((l) => l.item), [1, 2]);
  const end = lines[lines.length - 1];
  assert.strictEqual(end.record, "end");
  assert.strictEqual(end.how, how);
}

test("a run with a candidate id is offered as a download the report reads", async () => {
  env.server.site = null;
  await inContext({ viewport: { width: 1000, height: 640 }, acceptDownloads: true }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(env.server.url + "?candidate=A-17");
    await twoItemsThenTimeOut(page);
    const link = page.locator("#record-download");
    await link.waitFor();
    const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
    assert.match(download.suggestedFilename(), /^dozovu-A-17-.*\.jsonl$/);
    const file = path.join(lib.outputDir(), "record-download.jsonl");
    await download.saveAs(file);
    expectWholeRun(linesOf(fs.readFileSync(file, "utf8")), "A-17", "time-out");
    const build = process.env.DOZOVU_NATIVE_BUILD || path.resolve(__dirname, "../../build");
    const program = path.join(build, "dozovu");
    if (fs.existsSync(program)) {
      const report = execFileSync(program, ["--report", file], { encoding: "utf8" });
      assert.match(report, /A-17/, report);
    }
  });
});

test("posted line by line, kept while the receiver is down, each line once", async () => {
  env.server.site = JSON.stringify({ record: { post: "/collect" } });
  env.server.bodies = [];
  env.server.up = false;
  await inContext({ viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(env.server.url + "?candidate=B2");
    await play(page, 0, 4);  // item 1 answered: start, countdown, item 1
    const kept = await until(async () => {
      await page.clock.runFor(5);  // the moment the lines wait after a screen
      return page.evaluate(() => dozovuRecord.kept());
    }, (k) => k.length === 1 && k[0].lines.length >= 3, "item 1's line is not kept");
    assert.strictEqual(kept[0].sent, 0, "nothing delivered while the receiver is down");
    env.server.up = true;
    await play(page, 5, 5);
    await until(() => linesOf(env.server.bodies.join("")).some((l) => l.item === 2), (got) => got,
        "item 2's line, before the clock jumps");
    await rl.toRating(page, 2);  // the time-out, and the retries' back-off
    const lines = await until(async () => {
      await page.clock.runFor(5000);
      return linesOf(env.server.bodies.join(""));
    }, (l) => l.length > 0 && l[l.length - 1].record === "end", "the end line was not received");
    expectWholeRun(lines, "B2", "time-out");
    assert.deepStrictEqual(await page.evaluate(() => dozovuRecord.kept()), [], "delivered: nothing kept");
  });
});

test("a reload mid-run: the cut-short run goes out at the next visit", async () => {
  env.server.site = JSON.stringify({ record: { post: "/collect" } });
  env.server.bodies = [];
  env.server.up = false;
  await inContext({ viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(env.server.url + "?candidate=C3");
    await play(page, 0, 4);
    await page.reload();
    env.server.up = true;
    await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "the title again");
    const mine = await until(() => {
      const lines = linesOf(env.server.bodies.join(""));
      const start = lines.find((l) => l.record === "start" && l.candidate === "C3");
      return start ? lines.filter((l) => l.run === start.run) : [];
    }, (l) => l.some((x) => x.record === "end"), "the cut-short run did not arrive");
    mine.forEach((l, i) => assert.strictEqual(l.seq, i + 1, "each line once, in order"));
    assert.deepStrictEqual(mine.filter((l) => l.record === "item").map((l) => l.item), [1]);
    assert.strictEqual(mine[mine.length - 1].how, "left");
    assert.strictEqual(mine[mine.length - 1].band, null);
  });
});

test("passed to the embedding page, and a hidden tab is a pause", async () => {
  env.server.site = JSON.stringify({ record: { message: env.server.url.replace(/\/$/, "") } });
  await inContext({ viewport: { width: 1100, height: 700 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(env.server.url + "embed.html?candidate=D4");
    const inner = await until(() => page.frames().find((f) => f !== page.mainFrame() &&
        f.url().includes("candidate=D4")), (f) => f !== undefined, "no frame");
    await lib.waitFor(inner, (s) => s.text.includes("DO - ZOVU"), "the title in the frame");
    await page.locator("#f").click();  // the keys go to the frame
    await play(page, 0, 3, inner);
    await inner.evaluate(() => {
      const set = (h) => {
        Object.defineProperty(document, "hidden", { value: h, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      };
      set(true);
      return new Promise((r) => setTimeout(() => { set(false); r(); }, 600));
    });
    await play(page, 4, 4, inner);
    const got = await until(async () => (await page.evaluate(() => window.__got)).map((t) => JSON.parse(t)),
        (g) => g.some((l) => l.record === "item"), "no item line passed on");
    assert.strictEqual(got[0].record, "start");
    assert.strictEqual(got[0].candidate, "D4");
    const pause = got.find((l) => l.record === "pause");
    assert.ok(pause && pause.cause === "hidden" && pause.seconds >= 0.5, JSON.stringify(got));
  });
});

test("a bad candidate id shows a message instead of the test", async () => {
  env.server.site = null;
  await inContext({ viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(env.server.url + "?candidate=" + encodeURIComponent("=1+1"));
    await page.locator("#message").waitFor();
    assert.match(await page.locator("#message").textContent(), /ID uchazece nesmi zacinat/);
    const shown = await lib.readScreen(page);
    assert.ok(!shown.text.includes("DO - ZOVU"), "no title: the test does not start");
    assert.deepStrictEqual(await page.evaluate(() => dozovuRecord.kept()), [], "nothing kept");
  });
});

test("a site file that makes no sense shows a message instead of the test", async () => {
  env.server.site = JSON.stringify({ record: { post: 7 } });
  await inContext({ viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(env.server.url);
    await page.locator("#message").waitFor();
    assert.match(await page.locator("#message").textContent(), /site\.json/);
  });
  env.server.site = null;
});
