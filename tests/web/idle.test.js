// What the page does while nothing happens: a countdown tick changes one
// text node; the cursor blinks for five seconds after a change and then
// stands, and never blinks under prefers-reduced-motion; no sound runs
// before a tone (timeout.test.js follows the tones themselves).
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

async function countAudio(page) {
  await page.addInitScript(() => {
    window.__audio = 0;
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) { super(...a); ++window.__audio; }
    };
  });
}

test("a countdown tick changes one text node and nothing else", async () => {
  const page = await lib.openPage(env, { clock: true, open: false });
  await countAudio(page);
  await page.goto(env.server.url);
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  await page.clock.runFor(3000);
  const first = await lib.waitFor(page, (s) => lib.countdownOf(s) !== null, "countdown");
  await page.evaluate(() => {
    window.__changes = [];
    new MutationObserver((list) => {
      for (const m of list) {
        window.__changes.push({ type: m.type, row: m.target.parentElement && m.target.parentElement.closest(".row")
          ? [...document.querySelectorAll("#screen .row")].indexOf(m.target.parentElement.closest(".row")) : -1,
        attribute: m.attributeName });
      }
    }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  });
  for (let tick = 0; tick < 5; ++tick) await page.clock.runFor(1000);
  const now = await lib.waitFor(page, (s) => lib.countdownOf(s) < lib.countdownOf(first) - 3, "ticks");
  const changes = await page.evaluate(() => window.__changes);
  const drawn = lib.countdownOf(first) - lib.countdownOf(now);
  assert.strictEqual(changes.length, drawn, "one change a tick: " + JSON.stringify(changes));
  for (const c of changes) assert.deepStrictEqual(c, { type: "characterData", row: 0, attribute: null });
  assert.strictEqual(await page.evaluate(() => window.__audio), 0, "no audio context before a tone");
  await page.context().close();
});

async function toItem11(page) {
  for (let i = 0; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
}

// The cursor's look every half second over `seconds`.
async function cursorLooks(page, seconds) {
  const looks = [];
  for (let i = 0; i < 2 * seconds; ++i) {
    await page.clock.runFor(500);
    looks.push(await page.evaluate(() => document.getElementById("cursor").classList.contains("dark")));
  }
  return looks;
}

test("the cursor blinks for five seconds after a change, then stands lit", async () => {
  const page = await lib.openPage(env, { clock: true });
  await toItem11(page);
  await lib.holdClock(page);
  await page.keyboard.press("7");
  await lib.waitFor(page, (s) => s.cursor === "15,41", "the typed digit");
  const looks = await cursorLooks(page, 10);
  assert.ok(looks.slice(0, 9).includes(true), "it blinks: " + looks);
  assert.ok(looks.slice(10).every((dark) => !dark), "then stands: " + looks);
  assert.ok(!(await page.evaluate(() => dozovuSite.blinking())), "no timer left");
  await page.keyboard.press("Backspace");  // a change: it blinks again
  await lib.waitFor(page, (s) => s.cursor === "15,40", "cleared");
  assert.ok((await cursorLooks(page, 2)).includes(true), "blinks again after a change");
  await page.context().close();
});

test("under prefers-reduced-motion nothing blinks", async () => {
  const page = await lib.openPage(env, { clock: true, reducedMotion: "reduce" });
  await toItem11(page);
  await lib.holdClock(page);
  await page.keyboard.press("7");
  await lib.waitFor(page, (s) => s.cursor === "15,41", "the typed digit");
  const looks = await cursorLooks(page, 3);
  assert.ok(looks.every((dark) => !dark), "never dark: " + looks);
  assert.ok(await page.isVisible("#cursor"), "the cursor shows");
  await page.context().close();
});
