// Phones and tablets: held upright a phone gets a notice in place of the
// grid and the program holds; on its side the grid, the countdown and every
// touch key stay inside the visible area on every screen of a whole run by
// touch; the soft keyboard never counts as too small; a touch laptop keeps
// the desktop's layout; the end screen keeps its place.
"use strict";

const assert = require("node:assert");
const path = require("node:path");
const { test } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
const PHONE = { hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
const UPRIGHT = { width: 390, height: 844 };
const ON_ITS_SIDE = { width: 844, height: 390 };

const BUTTONS = { 328: "up", 336: "down", 327: "home", 335: "end", 13: "enter", 8: "backspace",
  32: "space" };

async function touchKeys(page, events) {
  let typed = "";
  const flush = async () => {
    if (!typed) return;
    assert.ok(await page.isVisible("#answer"), "the answer box is there in an answer field");
    assert.ok(await page.evaluate(() => document.activeElement.id === "answer"), "and has the focus");
    await page.locator("#answer").fill(typed);  // what a soft keyboard gives: input, no keys
    typed = "";
  };
  for (const e of events) {
    if (BUTTONS[e]) {
      await flush();
      await page.locator('#keys button[data-key="' + BUTTONS[e] + '"]').tap();
    } else {
      typed += String.fromCharCode(e);
    }
  }
  await flush();
}

// Whatever should be seen, inside the layout viewport and the visual one,
// and no layout wider than the screen.
async function allInView(page, what) {
  const v = await page.evaluate(() => {
    const de = document.documentElement;
    const box = (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, r: r.right, b: r.bottom }; };
    const shown = [...document.querySelectorAll("#keys button")].filter((b) => b.offsetParent !== null &&
        getComputedStyle(b).visibility === "visible");
    return {
      w: de.clientWidth, h: de.clientHeight, scrollW: de.scrollWidth, vw: visualViewport.width,
      vh: visualViewport.height, grid: box(document.getElementById("display")),
      keys: shown.map(box), scrollY: window.scrollY,
    };
  });
  assert.ok(v.scrollW <= v.w, what + ": no wider layout: " + JSON.stringify(v));
  for (const b of [v.grid, ...v.keys]) {
    assert.ok(b.x >= 0 && b.y >= 0 && b.r <= Math.min(v.w, v.vw) + 0.5 && b.b <= Math.min(v.h, v.vh) + 0.5,
        what + ": in view: " + JSON.stringify(b) + " of " + JSON.stringify(v));
  }
  return v;
}

test("upright: a notice in place of the grid, the program held, no layout wider than the screen", async () => {
  const page = await lib.openPage(env, { ...PHONE, viewport: UPRIGHT, open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  await page.waitForFunction(() => window.__sent.includes(1004));
  assert.ok(await page.isVisible("#small"), "the notice");
  assert.match(await page.textContent("#small"), /Otocte prosim telefon na sirku/);
  assert.ok(!(await page.isVisible("#display")), "no grid");
  const v = await page.evaluate(() => ({ w: document.documentElement.scrollWidth, vw: visualViewport.width }));
  assert.deepStrictEqual(v, { w: 390, vw: 390 });
  await page.screenshot({ path: path.join(lib.outputDir(), "phone-upright.png") });
  await page.setViewportSize(ON_ITS_SIDE);
  await page.waitForFunction(() => window.__sent.includes(1005));
  await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "the title once it fits");
  assert.ok(await page.isVisible("#display") && !(await page.isVisible("#small")));
  await allInView(page, "turned on its side");
  // Laid out once shown: the canvas's pixels are the device's under it, the
  // grid fills it, its font legible and its rows at least 14 pixels high.
  const g = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    return { ...dozovuGrid.geometry(), back: [canvas.width, canvas.height], box: [box.width, box.height], dpr: devicePixelRatio };
  });
  assert.deepStrictEqual(g.back, [Math.round(g.box[0] * g.dpr), Math.round(g.box[1] * g.dpr)], JSON.stringify(g));
  assert.ok(80 * g.cell <= g.back[0] && 80 * g.cell > g.back[0] - 8 * g.dpr, "the grid's width: " + JSON.stringify(g));
  assert.ok(g.size / g.scale >= 9.9, "legible: font size " + g.size / g.scale);
  assert.ok(g.row / g.scale >= 14, "rows at least 14 pixels high: " + g.row / g.scale);
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("too small holds the countdown and drops the keys; it goes on by itself", async () => {
  const right = lib.headlessScreens("right");
  const page = await lib.openPage(env, { clock: true });
  await lib.playSteps(page, right, 3);
  await lib.holdClock(page);
  await page.clock.runFor(3000);
  const held = await lib.waitFor(page, (s) => lib.countdownOf(s) !== null, "countdown");
  await page.setViewportSize({ width: 470, height: 640 });
  await page.waitForSelector("#small", { state: "visible" });
  assert.match(await page.textContent("#small"), /Okno je pro test prilis male/);
  await page.keyboard.press("ArrowDown");  // dropped: nobody sees the list
  await page.clock.runFor(20000);
  await page.setViewportSize({ width: 1000, height: 640 });
  await page.waitForSelector("#display", { state: "visible" });
  await page.clock.runFor(2000);
  const now = await lib.waitFor(page, (s) => lib.countdownOf(s) < lib.countdownOf(held), "runs again");
  assert.ok(lib.countdownOf(held) - lib.countdownOf(now) <= 3, "the time too small did not count");
  assert.deepStrictEqual(now.attrs.slice(13, 20), held.attrs.slice(13, 20), "the key was dropped");
  await page.context().close();
});

test("a touch laptop (touch points, a fine pointer) keeps the desktop layout", async () => {
  const page = await lib.openPage(env, { viewport: { width: 1280, height: 800 }, open: false });
  await page.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, "maxTouchPoints", { get: () => 10 });
    window.ontouchstart = null;
  });
  await page.goto(env.server.url);
  await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "title");
  assert.ok(!(await page.isVisible("#keys")), "no touch row");
  assert.ok(!(await page.evaluate(() => document.documentElement.classList.contains("coarse"))));
  await page.context().close();
});

test("on its side: a whole run by touch, everything in view on every screen", async () => {
  const expected = lib.headlessScreens("right");
  const page = await lib.openPage(env, { ...PHONE, viewport: ON_ITS_SIDE });
  let pictured = false;
  let grid = null;
  // The title takes the space bar like any key; the menu and the rest come by touch.
  for (let i = 0; i < expected.steps.length; ++i) {
    const step = expected.steps[i];
    if (i === expected.steps.length - 1) {
      await page.keyboard.press("x");  // the farewell ends on any key
    } else {
      await touchKeys(page, step.keys);
    }
    const shown = await lib.waitScreen(page, step, "touch step " + i);
    const v = await allInView(page, "step " + i);
    if (grid === null) grid = v.grid;
    assert.deepStrictEqual(v.grid, grid, "step " + i + ": the grid stays where it is");
    if (shown.cursor && !pictured) {
      pictured = true;
      await page.screenshot({ path: path.join(lib.outputDir(), "touch-answer.png") });
    }
  }
  assert.strictEqual((await lib.readScreen(page)).ended, 0);
  // The end: no touch key that does nothing, the line to start again in view.
  assert.deepStrictEqual(await page.locator("#keys button").evaluateAll((bs) =>
    bs.filter((b) => getComputedStyle(b).visibility === "visible").length), 0, "no dead keys");
  assert.ok(await page.isVisible("#again-link"));
  const v = await allInView(page, "the end");
  assert.deepStrictEqual(v.grid, grid, "no jump when the line to start again appears");
  await page.screenshot({ path: path.join(lib.outputDir(), "touch-end.png") });
  await page.context().close();
});

test("the soft keyboard never counts as too small; a lower window without it does", async () => {
  const right = lib.headlessScreens("right");
  const page = await lib.openPage(env, { ...PHONE, viewport: ON_ITS_SIDE, open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  // To item 11, the first typed answer.
  for (let i = 0; i < 14; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await page.waitForFunction(() => document.activeElement.id === "answer");
  const before = await page.locator("#display").boundingBox();
  await page.setViewportSize({ width: 844, height: 150 });  // as a keyboard leaves it
  await page.waitForFunction(() => document.documentElement.dataset.fitted === "844x150 keyboard");
  assert.ok(!(await page.evaluate(() => window.__sent.includes(1004))), "no too-small");
  assert.ok(await page.isVisible("#display"));
  assert.deepStrictEqual(await page.locator("#display").boundingBox().then((b) => b && b.width), before.width);
  await page.setViewportSize(ON_ITS_SIDE);
  await page.evaluate(() => document.activeElement.blur());
  await page.setViewportSize({ width: 844, height: 150 });
  await page.waitForFunction(() => window.__sent.includes(1004));
  await page.context().close();
});
