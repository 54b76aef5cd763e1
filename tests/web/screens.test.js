// The page against the headless backend for the first screens, pause, a
// hidden tab, monochrome, the key table, and a screenshot of an item screen.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

function countdownOf(screen) {
  const m = /Zbyva casu: +(\d+) +: +(\d+)/.exec(screen.rows[0]);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

test("title, menu, instructions and the first item are the headless screens", async () => {
  const page = await lib.openPage(env);
  assert.strictEqual(await page.getAttribute("html", "lang"), "cs");
  const names = ["title", "menu", "instructions", "item 1"];
  for (let i = 0; i < names.length; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    const shown = await lib.waitScreen(page, right.steps[i], names[i]);
    assert.strictEqual(shown.text.split("\n").length, 25, "one line per row");
  }
  // The 40-column title is drawn at double width: it spans the 80 columns.
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("the item screen as a picture", async () => {
  const page = await lib.openPage(env);
  await lib.playSteps(page, right, 4);
  // Item 2 with its countdown on the top line.
  await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown");
  const file = path.join(lib.outputDir(), "item.png");
  await page.screenshot({ path: file });
  assert.ok(fs.statSync(file).size > 10000, "a picture of the screen");
  console.log("# screenshot: " + file);
  await page.context().close();
});

test("a pause holds the countdown and swallows the key that ends it", async () => {
  const page = await lib.openPage(env, { clock: true });
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  await page.clock.runFor(3000);
  const before = countdownOf(await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown"));
  for (const pauseKey of ["Control+s", "Pause"]) {
    const held = await lib.readScreen(page);
    await page.keyboard.press(pauseKey);
    await page.clock.runFor(10000);
    let now = await lib.readScreen(page);
    assert.strictEqual(countdownOf(now), countdownOf(held), pauseKey + ": the countdown stands");
    await page.keyboard.press("ArrowDown");  // ends the pause, swallowed
    await page.clock.runFor(3000);
    now = await lib.waitFor(page, (s) => countdownOf(s) < countdownOf(held), pauseKey + ": runs again");
    assert.deepStrictEqual(now.attrs.slice(13, 20), held.attrs.slice(13, 20),
        pauseKey + ": the choice did not move");
  }
  assert.ok(before - countdownOf(await lib.readScreen(page)) <= 8, "only the running time counted");
  await page.context().close();
});

test("a hidden tab holds the program until it is shown again", async () => {
  const page = await lib.openPage(env, { clock: true });
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  await page.clock.runFor(2000);
  const held = await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown");
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  await page.clock.runFor(20000);
  assert.strictEqual(countdownOf(await lib.readScreen(page)), countdownOf(held), "hidden: it stands");
  await setHidden(false);  // no key needed, unlike a pause
  await page.clock.runFor(3000);
  const now = await lib.waitFor(page, (s) => countdownOf(s) < countdownOf(held), "runs again");
  assert.ok(countdownOf(held) - countdownOf(now) <= 4, "the hidden time did not count");
  await page.context().close();
});

test("a pause outlasts a hidden tab, and Ctrl+C is the browser's copy, not a key", async () => {
  const page = await lib.openPage(env, { clock: true });
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  await page.clock.runFor(2000);
  const held = await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown");
  await page.keyboard.press("Pause");
  await page.evaluate(() => {
    for (const h of [true, false]) {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }
  });
  await page.clock.runFor(5000);
  assert.strictEqual(countdownOf(await lib.readScreen(page)), countdownOf(held), "still paused");
  await page.keyboard.press("Control+c");  // copies; the pause goes on
  await page.clock.runFor(5000);
  let now = await lib.readScreen(page);
  assert.strictEqual(countdownOf(now), countdownOf(held), "Ctrl+C did not end the pause");
  assert.strictEqual(now.ended, null, "nor the program");
  await page.keyboard.press("x");  // ends the pause, swallowed
  await page.clock.runFor(3000);
  now = await lib.waitFor(page, (s) => countdownOf(s) < countdownOf(held), "runs again");
  assert.strictEqual(now.ended, null);
  await page.context().close();
});

test("?mono: the headless backend's monochrome screens, drawn in two looks", async () => {
  const mono = lib.headlessScreens("mono");
  const page = await lib.openPage(env, { query: "?mono", open: false });
  // Every colour the page paints the grid with.
  await page.addInitScript(() => {
    window.__colours = new Set();
    const proto = CanvasRenderingContext2D.prototype;
    const fill = Object.getOwnPropertyDescriptor(proto, "fillStyle");
    Object.defineProperty(proto, "fillStyle", {
      get() { return fill.get.call(this); },
      set(v) { window.__colours.add(String(v)); fill.set.call(this, v); },
    });
  });
  await page.goto(env.server.url + "?mono");
  for (let i = 0; i < mono.steps.length; ++i) {
    await lib.sendKeys(page, mono.steps[i].keys);
    await lib.waitScreen(page, mono.steps[i], "mono step " + i);
  }
  const colours = await page.evaluate(() => [...window.__colours].sort());
  assert.deepStrictEqual(colours, ["#000000", "#aaaaaa"], "grey on black and black on grey only");
  await page.context().close();
});

test("quitting from the menu ends the program and the page offers to start again", async () => {
  const page = await lib.openPage(env);
  await lib.playSteps(page, right, 1);
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await lib.waitFor(page, (s) => s.text.includes("Dekuji a tesim se na dalsi spolupraci"), "the goodbye");
  const line = await page.locator("#line").boundingBox();
  await page.keyboard.press("x");
  const end = await lib.waitFor(page, (s) => s.ended !== null, "the end");
  assert.strictEqual(end.ended, 0);
  assert.ok(await page.isVisible("#again-link"), "one line to start again");
  assert.deepStrictEqual(await page.locator("#line").boundingBox(), line, "in its own place: nothing moves");
  assert.ok(await page.evaluate(() => document.activeElement.id === "again-link"), "and it has the focus");
  assert.ok(end.text.includes("Dekuji a tesim se na dalsi spolupraci"), "the last screen stays");
  await page.click("#again-link");
  await lib.waitScreen(page, right.steps[0], "title again");
  await page.context().close();
});

test("keys: the terminal's key set, defaults prevented, others left to the browser", async () => {
  const page = await lib.openPage(env);
  await lib.playSteps(page, right, 3);  // in the items, where no key ends the program
  await page.evaluate(() => {
    window.__keys = [];
    window.addEventListener("keydown", (e) => {
      window.__keys.push({ key: e.key, event: dozovuPage.eventOfKey(e), prevented: e.defaultPrevented });
    });
  });
  const EXT = 256;
  // null: the browser's (not prevented); the page keeps F2 (the time left).
  const CASES = [
    ["ArrowUp", EXT + 72], ["ArrowDown", EXT + 80], ["ArrowLeft", EXT + 75], ["ArrowRight", EXT + 77],
    ["Home", EXT + 71], ["End", EXT + 79], ["PageUp", EXT + 73], ["PageDown", EXT + 81],
    ["Insert", EXT + 82], ["Delete", EXT + 83], ["F3", EXT + 61], ["F10", EXT + 68],
    ["Enter", 13], ["Control+j", 10], ["Backspace", 8], ["Escape", 27], [" ", 32],
    ["Control+a", 1], ["Control+q", 17], ["a", 97], ["Shift+A", 65], ["7", 55], ["é", 130],
    ["Control+c", null], ["Control+Insert", null], ["Control+f", null], ["Control+p", null], ["Control+l", null],
    ["Control+d", null], ["Control+z", null], ["Tab", null], ["F1", null], ["F11", null], ["F12", null],
    ["Alt+x", null], ["ř", -0x159],  // a letter the screen lacks: its code point, negated
    ["Pause", 1001], ["x", 120], ["Control+s", 1001], ["y", 121],
  ];
  for (const [press] of CASES) {
    if (/^[\x20-\x7e]$/.test(press) || press.length > 1) {
      await page.keyboard.press(press);
    } else {  // beyond the emulated keyboard's layout: as a layout that has it would send it
      await page.evaluate((key) => document.body.dispatchEvent(
          new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true })), press);
    }
  }
  const seen = await page.evaluate(() => window.__keys.filter((k) => !["Shift", "Control", "Alt"].includes(k.key)));
  assert.strictEqual(seen.length, CASES.length, JSON.stringify(seen.map((k) => k.key)));
  CASES.forEach(([press, event], i) => {
    assert.strictEqual(seen[i].event, event, press);
    assert.strictEqual(seen[i].prevented, event !== null, press + ": default prevented");
  });
  await page.context().close();
});

test("the grid scales with the window and keeps its aspect", async () => {
  const sizes = [];
  for (const viewport of [{ width: 800, height: 500 }, { width: 1600, height: 1000 }, { width: 1600, height: 600 }]) {
    const page = await lib.openPage(env, { viewport });
    await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "title");
    const box = await page.locator("#display").boundingBox();
    sizes.push(box);
    assert.ok(box.x >= 0 && box.x + box.width <= viewport.width && box.height <= viewport.height,
        JSON.stringify(box));
    // The cell's own aspect, but for the whole pixels of its height.
    const cell = box.width / 80;
    const row = box.height / 25;
    assert.ok(Math.abs(row - cell * 1.17 / (1233 / 2048)) <= 1, "aspect: " + JSON.stringify(box));
    await page.context().close();
  }
  assert.ok(sizes[1].width > 1.8 * sizes[0].width, "bigger window, bigger grid");
});

test("index.html opened straight from disk", async () => {
  const page = await lib.openPage(env, { url: "file://" + path.resolve(lib.SITE, "index.html") });
  await lib.waitScreen(page, right.steps[0], "title from disk");
  const font = await page.evaluate(async () => {
    await document.fonts.ready;
    return document.fonts.check('16px "DozovuMono"', "\u2554\u2550\u2557");
  });
  assert.ok(font, "the bundled font is loaded");
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});
