// The time-out, driven by the browser's fake clock: forty minutes pass in
// item 1, the program says so and rates the run. Sound exists only around
// its tones: no audio context before them, suspended after.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();

test("forty minutes run out", async () => {
  const right = lib.headlessScreens("right");
  const page = await lib.openPage(env, { clock: true, open: false });
  await page.addInitScript(() => {
    window.__contexts = [];
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) { super(...a); window.__contexts.push(this); }
    };
    // Each tone as the page plays it: its frequency and length.
    window.__tones = [];
    const create = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      const osc = create.call(this);
      const start = osc.start.bind(osc);
      const stop = osc.stop.bind(osc);
      let at = 0;
      osc.start = (t) => { at = t; start(t); };
      osc.stop = (t) => { window.__tones.push({ hz: osc.frequency.value, seconds: t - at }); stop(t); };
      return osc;
    };
  });
  await page.goto(env.server.url);
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  // runFor fires every timer on the way, so every second of the countdown
  // is drawn: a minute at a time, then a second at a time near the end,
  // where the notice stands for five seconds. (A countdown second is 18
  // clock ticks, a little under a real second.)
  let shown;
  for (let minute = 1; minute <= 38; ++minute) {
    if (minute === 30) {
      assert.strictEqual(await page.evaluate(() => window.__contexts.length), 0, "no sound before a tone");
    }
    await page.clock.runFor(60000);
    if (minute === 20) {
      shown = await lib.readScreen(page);
      assert.match(shown.rows[0], /Zbyva casu: +1[89] +:/, "half way\n" + shown.text);
    }
  }
  for (let second = 0; second < 120; ++second) {
    await page.clock.runFor(1000);
    shown = await lib.readScreen(page);
    if (shown.text.includes("Nestihl jsi to.")) break;
  }
  assert.ok(lib.rowAt(shown, 10, 30, "Nestihl jsi to."), "the time-out screen\n" + shown.text);
  assert.strictEqual((await page.textContent("#announce")).trim(), "Cas vyprsel.", "said to a screen reader");
  await page.clock.runFor(1000);
  const tones = await page.evaluate(() => window.__tones);
  assert.ok(tones.length >= 1, "the time-out sounds");
  for (const t of tones) {
    assert.strictEqual(t.hz, 800);
    assert.ok(Math.abs(t.seconds - 0.25) < 1e-6, "a quarter second: " + t.seconds);
  }
  await page.clock.runFor(10000);
  await lib.until(page, () => window.__contexts.every((c) => c.state === "suspended"), null, "suspended");
  assert.strictEqual(await page.evaluate(() => window.__contexts.length), 1, "one context for the tones");
  shown = await lib.waitFor(page, (s) => s.text.includes("odpovedel(a) : 0 "), "the rating");
  assert.ok(shown.text.includes("to je : 0  %"), shown.text);
  await lib.until(page, () => /^Hodnoceni\./.test(document.getElementById("announce").textContent), null,
      "the rating said");
  assert.match(await page.textContent("#announce"), /Spravnych odpovedi: 0 z 80, to je 0 %\./);
  // The test's end is recorded: leaving asks no more.
  await lib.until(page, () => dozovuPage.observed(), null, "observed");
  const left = await new Promise((resolve) => {
    page.once("dialog", async (d) => { await d.dismiss(); resolve("asked"); });
    page.once("close", () => resolve("closed"));
    page.close({ runBeforeUnload: true });
  });
  assert.strictEqual(left, "closed");
  await page.context().close();
});
