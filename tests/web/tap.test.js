// Taps and clicks on the grid's lists, and the layouts a touch screen gets:
// a tap on an entry selects it with the list's own keys (Home, then Down to
// it) and a tap on the selected entry confirms it (Enter), on the start menu
// as on an item; the highlight a list opens with is confirmed only once
// tapped or moved; nothing else on the grid sends a key. A phone on its side
// has the keys beside a grid of the full height, a tablet held upright a
// taller grid with the keys centred below it; every touch target is at
// least 44 by 44 pixels. The screens are the headless backend's for the
// same answers.
"use strict";

const assert = require("node:assert");
const path = require("node:path");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

const PHONE = { hasTouch: true, isMobile: true };
const ON_ITS_SIDE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...PHONE };
const UPRIGHT_TABLET = { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, ...PHONE };
const HOME = 256 + 71;
const DOWN = 256 + 80;
const ENTER = 13;

// The middle of cell (row, column), 1-based, in the viewport's pixels.
async function cellCentre(page, row, column) {
  return page.evaluate(([r, c]) => {
    const box = document.getElementById("screen").getBoundingClientRect();
    const g = dozovuGrid.geometry();
    return { x: box.left + (c - 0.5) * g.cell / g.scale, y: box.top + (r - 0.5) * g.row / g.scale };
  }, [row, column]);
}

// Taps (or clicks) cell (row, column) and returns the events the program
// took for it.
async function tapCell(page, row, column, touch) {
  await page.evaluate(() => { window.__sent.length = 0; });
  const p = await cellCentre(page, row, column);
  if (touch) await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y);
  await lib.until(page, () => dozovuPage.inputStats().waiting === 0, null, "taken");
  return lib.sentEvents(page);
}

async function opened(env, options) {
  const page = await lib.openPage(env, { ...options, open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  return page;
}

for (const [what, options, touch] of [["a phone on its side, by touch", ON_ITS_SIDE, true],
  ["a desktop, by mouse", {}, false]]) {
  test(what + ": the menu and two items answered by tapping their entries", async () => {
    const page = await opened(env, options);
    await lib.playSteps(page, right, 0);
    await lib.sendKeys(page, right.steps[1].keys);  // the title goes on with any key
    await lib.waitScreen(page, right.steps[1], "the menu");
    // The menu: "Start programu" at row 10, from column 31.
    assert.deepStrictEqual(await tapCell(page, 10, 35, touch), [], "the highlight it opened with, tapped");
    assert.deepStrictEqual(await tapCell(page, 10, 35, touch), [ENTER], "tapped again: confirmed");
    await lib.waitScreen(page, right.steps[2], "the instructions");
    await lib.sendKeys(page, right.steps[3].keys);
    await lib.waitScreen(page, right.steps[3], "item 1");
    // Item 1's list: entries at rows 15 to 19, columns 30 to 41.
    const nothing = [[10, 12], [14, 35], [20, 35], [15, 29], [15, 42], [1, 10], [23, 20]];
    for (const [r, c] of nothing) {
      assert.deepStrictEqual(await tapCell(page, r, c, touch), [], "no key for a tap at " + r + "," + c);
    }
    assert.deepStrictEqual(await tapCell(page, 17, 41, touch), [HOME, DOWN, DOWN], "the third entry selected");
    await lib.waitFor(page, (s) => s.attrs[16].slice(58, 60) === "07", "highlighted on the grid");
    assert.deepStrictEqual(await tapCell(page, 17, 30, touch), [ENTER], "and confirmed");
    await lib.waitScreen(page, right.steps[4], "item 2, its list at the third entry carried over");
    // Item 2: the carried highlight is not an answer until tapped or moved.
    assert.deepStrictEqual(await tapCell(page, 17, 35, touch), [], "the carried highlight, tapped once");
    assert.ok((await lib.readScreen(page)).rows[0].includes("Otazka cislo: 2"), "still item 2");
    assert.deepStrictEqual(await tapCell(page, 15, 35, touch), [HOME], "the first entry selected");
    assert.deepStrictEqual(await tapCell(page, 15, 35, touch), [ENTER], "and confirmed");
    await lib.waitScreen(page, right.steps[5], "item 3");
    // A moved highlight is confirmed at the first tap on it.
    await page.evaluate(() => { window.__sent.length = 0; });
    await page.keyboard.press("ArrowDown");
    await lib.until(page, () => document.getElementById("sr-list").getAttribute("aria-activedescendant") ===
        "sr-option-2", null, "moved by a key");
    assert.deepStrictEqual(await tapCell(page, 16, 35, touch), [ENTER], "the moved highlight, confirmed");
    await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 4"), "item 4");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
}

// The touch keys and the answer box on screen, with their boxes.
function targets(page) {
  return page.evaluate(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
    const shown = (el) => el.offsetParent !== null && getComputedStyle(el).visibility === "visible";
    return {
      keys: [...document.querySelectorAll("#keys button")].filter(shown).map(box),
      answer: shown(document.getElementById("answer")) ? box(document.getElementById("answer")) : null,
      grid: box(document.getElementById("screen")),
      row: dozovuGrid.geometry().row / dozovuGrid.geometry().scale,
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
    };
  });
}

test("a phone on its side: the keys beside a grid of the full height, every target 44 by 44", async () => {
  const page = await lib.openPage(env, ON_ITS_SIDE);
  for (let i = 0; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await page.waitForFunction(() => document.activeElement.id === "answer");
  const t = await targets(page);
  assert.ok(t.grid.h >= 0.95 * t.height, "the grid takes the height: " + JSON.stringify(t.grid));
  assert.ok(t.row >= 14, "rows at least 14 pixels high: " + t.row);
  assert.strictEqual(t.keys.length, 8, "every key shown");
  assert.ok(t.answer, "the answer box shown");
  for (const k of [...t.keys, t.answer]) {
    assert.ok(k.w >= 44 && k.h >= 44, "44 by 44 at least: " + JSON.stringify(k));
    assert.ok(k.x >= t.grid.x + t.grid.w, "beside the grid: " + JSON.stringify(k));
    assert.ok(k.x + k.w <= t.width && k.y >= 0 && k.y + k.h <= t.height, "in view: " + JSON.stringify(k));
  }
  await page.screenshot({ path: path.join(lib.outputDir(), "phone-side.png") });
  await page.context().close();
});

test("a tablet held upright: a taller grid, the keys centred below it, every target 44 by 44", async () => {
  const page = await lib.openPage(env, UPRIGHT_TABLET);
  await lib.playSteps(page, right, 3);
  let t = await targets(page);
  assert.ok(t.grid.h >= 0.6 * t.height, "the grid uses the height: " + JSON.stringify(t));
  assert.ok(t.grid.w >= 0.95 * t.width, "and the width: " + JSON.stringify(t));
  const left = Math.min(...t.keys.map((k) => k.x));
  const end = Math.max(...t.keys.map((k) => k.x + k.w));
  assert.ok(Math.abs(left - (t.width - end)) <= 1, "the key row centred: " + left + " and " + (t.width - end));
  for (const k of t.keys) {
    assert.ok(k.w >= 44 && k.h >= 44, "44 by 44 at least: " + JSON.stringify(k));
    assert.ok(k.y >= t.grid.y + t.grid.h && k.y + k.h <= t.height, "below the grid, in view: " + JSON.stringify(k));
  }
  await page.screenshot({ path: path.join(lib.outputDir(), "tablet-upright.png") });
  for (let i = 4; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await page.waitForFunction(() => document.activeElement.id === "answer");
  t = await targets(page);
  assert.ok(t.answer && t.answer.h >= 44 && t.answer.w >= 44, "the answer box: " + JSON.stringify(t.answer));
  await page.context().close();
});
