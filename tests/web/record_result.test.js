// What the candidate is told of the result, in the line below the grid at
// the rating and the end screens: in post mode with the receiver up (sent,
// once it answered) and down (kept here, will be sent; then a receiver that
// keeps failing, said so), and in download mode (save it and hand it on,
// then a confirmation once the link was used). A polite live region.
"use strict";

const assert = require("node:assert");
const path = require("node:path");
const { test } = require("node:test");
const lib = require("./lib");
const rl = require("./record_lib");

const env = lib.useBrowser(rl.serveWithReceiver);

const text = (page) => page.evaluate(() => document.getElementById("result").textContent);

// The rating, then the farewell and the program's end: the line stays.
async function toTheEnd(page) {
  await lib.sendKeys(page, [32]);
  await page.clock.runFor(30000);
  await lib.sendKeys(page, ["x".charCodeAt(0)]);
  await rl.until(async () => {
    await page.clock.runFor(5000);
    return (await lib.readScreen(page)).ended;
  }, (ended) => ended !== null, "the program's end");
  assert.ok(await page.locator("#again-link").isVisible(), "the line to start again");
  assert.ok(await page.locator("#result").isVisible(), "the result line stays at the end");
}

async function expectPolite(page) {
  const live = await page.evaluate(() => {
    const el = document.getElementById("result");
    return { role: el.getAttribute("role"), live: el.getAttribute("aria-live"), inLine: !!el.closest("#line") };
  });
  assert.deepStrictEqual(live, { role: "status", live: "polite", inLine: true });
}

test("post mode, the receiver up: the line says the result was sent once the receiver answered", async () => {
  env.server.site = JSON.stringify({ record: { post: "/collect" } });
  env.server.bodies = [];
  env.server.up = true;
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 } }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(env.server.url + "?candidate=R1");
    assert.ok(!(await page.locator("#result").isVisible()), "nothing to say before the end");
    await rl.twoItemsThenTimeOut(page, () => rl.linesOf(env.server.bodies.join("")).some((l) => l.item === 2));
    const said = await rl.resultLine(page, /^Vysledek byl odeslan: prijemce potvrdil/, "sent");
    assert.ok(rl.linesOf(env.server.bodies.join("")).some((l) => l.record === "end"), "said only once received");
    await expectPolite(page);
    await page.screenshot({ path: path.join(lib.outputDir(), "result-sent.png") });
    await toTheEnd(page);
    assert.strictEqual(await text(page), said);
  });
});

// Every text the result line shows, in order, in window.__said.
async function listen(page) {
  await page.addInitScript(() => {
    window.__said = [];
    document.addEventListener("DOMContentLoaded", () => {
      const el = document.getElementById("result");
      new MutationObserver(() => {
        const t = el.hidden ? "" : el.textContent;
        if (t !== "" && window.__said[window.__said.length - 1] !== t) window.__said.push(t);
      }).observe(el, { childList: true, subtree: true, characterData: true, attributes: true });
    });
  });
}

test("post mode, the receiver down at the end: kept here and will be sent, then failing, then sent", async () => {
  env.server.site = JSON.stringify({ record: { post: "/collect" } });
  env.server.bodies = [];
  env.server.up = true;
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 }, acceptDownloads: true }, async (context) => {
    const page = await context.newPage();
    await listen(page);
    await page.clock.install();
    await page.goto(env.server.url + "?candidate=R2");
    await rl.play(page, 0, 5);
    await rl.until(() => rl.linesOf(env.server.bodies.join("")).some((l) => l.item === 2), (got) => got, "item 2's line");
    env.server.up = false;
    await rl.toRating(page, 2);
    await rl.resultLine(page, /opakovane nepodarilo odeslat \(neuspesnych pokusu: \d+\): prijemce je nedostupny nebo hlasi chybu\. Je ulozen v tomto prohlizeci/,
        "failing, kept", 1000);
    assert.ok(await page.locator("#record-download").isVisible(), "a download offered for safety");
    await page.screenshot({ path: path.join(lib.outputDir(), "result-failing.png") });
    const kept = await page.evaluate(() => dozovuRecord.stored());
    assert.strictEqual(kept.length, 1, "in the storage");
    assert.ok(kept[0].ended && kept[0].sent < kept[0].lines.length, JSON.stringify(kept[0]).slice(0, 200));
    env.server.up = true;
    await rl.resultLine(page, /^Vysledek byl odeslan/, "sent once the receiver is back", 5000);
    const said = await page.evaluate(() => window.__said);
    const at = (re) => said.findIndex((t) => re.test(t));
    const waiting = at(/^Vysledek zatim nebyl odeslan\. Je ulozen v tomto prohlizeci a odesle se sam: nechte prosim stranku otevrenou, nebo se k tomuto pocitaci vratte/);
    const failing = at(/opakovane nepodarilo odeslat/);
    const sent = at(/^Vysledek byl odeslan/);
    assert.ok(waiting >= 0 && waiting < failing && failing < sent, JSON.stringify(said, null, 1));
    await toTheEnd(page);
  });
});

test("download mode: save the record and hand it on; once the link was used, a confirmation", async () => {
  env.server.site = null;
  await rl.inContext(env.browser, { viewport: { width: 1000, height: 640 }, acceptDownloads: true }, async (context) => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(env.server.url + "?candidate=R4");
    await rl.twoItemsThenTimeOut(page);
    await rl.resultLine(page, /^Vysledek se nikam neodesila: ulozte zaznam do souboru a predejte ho tomu, kdo vam test zadal\.$/,
        "save and hand on");
    await expectPolite(page);
    await page.screenshot({ path: path.join(lib.outputDir(), "result-download.png") });
    const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#record-download").click()]);
    const name = download.suggestedFilename();
    assert.match(name, /^dozovu-R4-.*\.jsonl$/);
    const said = await rl.resultLine(page, /nabidnut ke stazeni/, "the confirmation");
    assert.ok(said.includes("jako soubor " + name + " "), said);
    assert.match(said, /Predejte ho tomu, kdo vam test zadal\. Ulozit znovu$/);
    await toTheEnd(page);
    assert.strictEqual(await text(page), said);
    await page.screenshot({ path: path.join(lib.outputDir(), "result-end.png") });
  });
});
