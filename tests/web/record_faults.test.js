// The record in the page against unlucky or hostile surroundings: a storage
// that another page of the site has filled, an embedding page of another
// origin, a receiver that takes a request and never answers, a post address
// with a user and password in it, bytes in ?candidate= that are not UTF-8.
// None of them may lose a run's lines or pass them off as delivered.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const lib = require("./lib");
const rl = require("./record_lib");

const env = lib.useBrowser(rl.serveWithReceiver);

function fresh(site) {
  env.server.site = site;
  env.server.bodies = [];
  env.server.posts = [];
  env.server.up = true;
}

// Opens the site once, fills its storage, then opens it again with `query`.
async function withFullStorage(page, query) {
  await page.goto(env.server.url + "?candidate=voda");
  await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "the title");
  await rl.fillStorage(page, 300);
  await page.goto(env.server.url + query);
}

test("a full storage: every line is posted all the same, and the result line says what was at risk", async () => {
  fresh(JSON.stringify({ record: { post: "/collect" } }));
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await withFullStorage(page, "?candidate=F1");
    await rl.twoItemsThenTimeOut(page, () => rl.linesOf(env.server.bodies.join("")).some((l) => l.item === 2));
    const lines = await rl.until(async () => {
      await page.clock.runFor(2000);
      return rl.linesOf(env.server.bodies.join("")).filter((l) => l.run !== undefined);
    }, (l) => l.some((x) => x.record === "end"), "the run did not reach the receiver");
    assert.strictEqual(lines[0].candidate, "F1");
    lines.forEach((l, i) => assert.strictEqual(l.seq, i + 1, "each line once, in order: " + JSON.stringify(lines)));
    await rl.resultLine(page, /Vysledek byl odeslan/, "the result line says sent");
    assert.strictEqual(await page.locator("#message").count(), 0, "no alarm above the page");
  });
});

test("a full storage with the receiver down: the lines wait in the page, and the line says a reload would lose them", async () => {
  fresh(JSON.stringify({ record: { post: "/collect" } }));
  env.server.up = false;
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await withFullStorage(page, "?candidate=F2");
    await rl.twoItemsThenTimeOut(page);
    await rl.resultLine(page, /ztratil/, "the line says what is at risk", 1000);
    assert.ok(await page.locator("#result #record-download").isVisible(), "and offers the download");
    env.server.up = true;
    await rl.resultLine(page, /Vysledek byl odeslan/, "sent once the receiver is back", 5000);
    const lines = rl.linesOf(env.server.bodies.join(""));
    assert.ok(lines.some((l) => l.record === "end" && l.how === "time-out"), JSON.stringify(lines));
  });
});

test("a full storage in download mode: the whole run is offered for download", async () => {
  fresh(null);
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 }, acceptDownloads: true }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await withFullStorage(page, "?candidate=F3");
    await rl.twoItemsThenTimeOut(page);
    await rl.resultLine(page, /ztratil/, "the line says the record is only in the page");
    const link = page.locator("#record-download");
    const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
    const file = path.join(lib.outputDir(), "record-full-storage.jsonl");
    await download.saveAs(file);
    const lines = rl.linesOf(fs.readFileSync(file, "utf8"));
    assert.strictEqual(lines[0].candidate, "F3");
    assert.deepStrictEqual(lines.filter((l) => l.record === "item").map((l) => l.item), [1, 2]);
    assert.strictEqual(lines[lines.length - 1].how, "time-out");
  });
});

test("framed by a page of another origin: nothing passed on, nothing marked delivered, the download offered", async () => {
  fresh(JSON.stringify({ record: { message: env.server.url.replace(/\/$/, "") } }));
  await rl.inContext(env.browser, { viewport: { width: 1100, height: 700 }, acceptDownloads: true }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    // The setting names 127.0.0.1; the page that frames the test is localhost.
    const foreign = "http://localhost:" + env.server.port + "/embed.html?frame=" +
        encodeURIComponent(env.server.url + "?candidate=E5");
    await page.goto(foreign);
    const inner = await rl.until(() => page.frames().find((f) => f !== page.mainFrame() &&
        f.url().includes("candidate=E5")), (f) => f !== undefined, "no frame");
    await lib.waitFor(inner, (s) => s.text.includes("DO - ZOVU"), "the title in the frame");
    await page.locator("#f").click();
    await rl.play(page, 0, 5, inner);
    await rl.toRating(page, 2, inner);
    const kept = await inner.evaluate(() => dozovuRecord.kept());
    assert.strictEqual(kept.length, 1, "the run is kept");
    assert.strictEqual(kept[0].sent, 0, "and nothing of it counts as delivered");
    assert.ok(kept[0].ended);
    assert.deepStrictEqual(await page.evaluate(() => window.__got), []);
    await rl.resultLine(inner, /nelze predat/, "the line says the record was not passed on");
    const [download] = await Promise.all([page.waitForEvent("download"), inner.locator("#record-download").click()]);
    assert.match(download.suggestedFilename(), /^dozovu-E5-/);
  });
});

test("a receiver that never answers: each post has a deadline, then it is tried again", async () => {
  fresh(JSON.stringify({ record: { post: "/collect" } }));
  env.server.up = "silent";
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(env.server.url + "?candidate=S1");
    await rl.play(page, 0, 4);
    await rl.until(async () => {
      await page.clock.runFor(5);
      return env.server.posts.length;
    }, (n) => n >= 1, "the first post");
    await rl.until(async () => {
      await page.clock.runFor(5000);
      return env.server.posts.length;
    }, (n) => n >= 3, "tried again after the deadline", 30000);
    env.server.release();
    env.server.up = true;
    const lines = await rl.until(async () => {
      await page.clock.runFor(5000);
      return rl.linesOf(env.server.bodies.join(""));
    }, (l) => l.some((x) => x.record === "item"), "delivered once the receiver answers", 30000);
    assert.strictEqual(lines[0].candidate, "S1");
  });
});

test("a post address with a user and password: refused in the site's settings", async () => {
  fresh(JSON.stringify({ record: { post: "http://user:heslo@127.0.0.1:" + env.server.port + "/collect" } }));
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(env.server.url);
    await page.locator("#message").waitFor();
    assert.match(await page.locator("#message").textContent(), /jmeno ani heslo.*Test se nespusti/);
    const shown = await lib.readScreen(page);
    assert.ok(!shown.text.includes("DO - ZOVU"), "the test does not start");
  });
});

test("?candidate= that is not UTF-8 is refused, as the terminal refuses it", async () => {
  fresh(null);
  for (const bytes of ["%FF", "%ED%A0%80", "A%C3", "%C0%80"]) {
    await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
      const page = await context.newPage();
      await page.goto(env.server.url + "?candidate=" + bytes);
      await page.locator("#message").waitFor();
      assert.match(await page.locator("#message").textContent(), /neni platny text v UTF-8/, bytes);
      const shown = await lib.readScreen(page);
      assert.ok(!shown.text.includes("DO - ZOVU"), bytes + ": the test does not start");
      assert.deepStrictEqual(await page.evaluate(() => dozovuRecord.kept()), [], bytes + ": nothing kept");
    });
  }
});
