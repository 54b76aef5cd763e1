// What the page does while nothing happens: a countdown tick draws its few
// cells on the grid's canvas and changes nothing else; the cursor blinks
// for five seconds after a change and then stands, and never blinks under
// prefers-reduced-motion; no sound runs before a tone (timeout.test.js
// follows the tones themselves).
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

// Every drawing call on the grid's canvas while window.__drawing is on:
// its kind and where it draws, in the canvas's pixels.
async function spyDrawing(page) {
  await page.addInitScript(() => {
    window.__draws = [];
    window.__drawing = false;
    const proto = CanvasRenderingContext2D.prototype;
    for (const op of ["fillRect", "fillText", "clearRect", "drawImage", "clip"]) {
      const real = proto[op];
      proto[op] = function (...args) {
        if (window.__drawing) {
          window.__draws.push({ op, x: typeof args[1] === "number" && op === "fillText" ? args[1] : args[0],
            y: op === "fillText" ? args[2] : args[1] });
        }
        return real.apply(this, args);
      };
    }
  });
}

test("a countdown tick draws the countdown's cells and nothing else", async () => {
  const page = await lib.openPage(env, { clock: true, open: false });
  await countAudio(page);
  await spyDrawing(page);
  await page.goto(env.server.url);
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  await page.clock.runFor(3000);
  const first = await lib.waitFor(page, (s) => lib.countdownOf(s) !== null, "countdown");
  await page.evaluate(() => {
    window.__changes = [];
    new MutationObserver((list) => {
      for (const m of list) window.__changes.push({ type: m.type, target: m.target.id || m.target.nodeName });
    }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    window.__drawing = true;
  });
  for (let tick = 0; tick < 5; ++tick) await page.clock.runFor(1000);
  const now = await lib.waitFor(page, (s) => lib.countdownOf(s) < lib.countdownOf(first) - 3, "ticks");
  const { draws, changes, g } = await page.evaluate(() => {
    window.__drawing = false;
    return { draws: window.__draws, changes: window.__changes, g: dozovuGrid.geometry() };
  });
  const drawn = lib.countdownOf(first) - lib.countdownOf(now);
  assert.deepStrictEqual(changes, [], "nothing in the document changes");
  assert.strictEqual(draws.filter((d) => d.op === "clip").length, drawn, "one area drawn a tick: " + JSON.stringify(draws));
  // The countdown's cells (and their neighbours' glyphs, clipped to them).
  for (const d of draws.filter((d) => d.op !== "clip")) {
    assert.ok(d.op === "fillRect" || d.op === "fillText", JSON.stringify(d));
    assert.ok(d.y >= 0 && d.y < g.row, "row 1: " + JSON.stringify(d));
    assert.ok(d.x >= (lib.COUNTDOWN.from - 1) * g.cell && d.x < (lib.COUNTDOWN.to + 1) * g.cell,
        "the countdown's cells: " + JSON.stringify(d));
  }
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
  assert.ok(!(await page.evaluate(() => dozovuGrid.blinking())), "no timer left");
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
