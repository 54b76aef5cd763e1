// Forced colours (a high-contrast theme) and where the keyboard's focus is:
// the grid in the system's colours, the list's highlighted entry in those of
// a selection, unlike the other entries, moving with the highlight; the
// typing cursor in the selection's colour; a ring around the list (or the
// grid) while the focus is on the mirror's controls, and around the page's
// own controls.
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

// The colour of a pixel near the top left corner of cell (row, column) of
// the grid's canvas, 1-based, and the theme's background (Canvas).
function colours(page, cells) {
  return page.evaluate((list) => {
    const canvas = document.getElementById("screen");
    const g = dozovuGrid.geometry();
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const at = ([r, c]) => {
      const x = Math.floor((c - 1) * g.cell + 1);
      const y = Math.floor((r - 1) * g.row + 1);
      const i = 4 * (y * canvas.width + x);
      return "rgb(" + data[i] + ", " + data[i + 1] + ", " + data[i + 2] + ")";
    };
    const system = (name) => {
      const probe = document.createElement("span");
      probe.style.color = name;
      document.body.appendChild(probe);
      const c = getComputedStyle(probe).color;
      probe.remove();
      return c;
    };
    return { cells: list.map(at), canvas: system("Canvas") };
  }, cells);
}

test("forced colours: the highlighted entry in the selection's colours, the others not", async () => {
  const page = await lib.openPage(env, { forcedColors: "active" });
  await lib.playSteps(page, right, 3);
  // Item 1's list: entries at rows 15 to 19; column 30 is blank in each.
  const ENTRIES = [[15, 30], [16, 30], [17, 30], [18, 30], [19, 30]];
  let c = await colours(page, ENTRIES);
  const selection = c.cells[0];
  assert.notStrictEqual(selection, c.canvas, "entry 1 unlike the background");
  assert.deepStrictEqual(c.cells, [selection, c.canvas, c.canvas, c.canvas, c.canvas], "entry 1 highlighted");
  await page.screenshot({ path: path.join(lib.outputDir(), "forced-colours.png") });
  await page.keyboard.press("ArrowDown");
  await lib.waitFor(page, (s) => s.attrs[15].slice(58, 60) === "07", "the highlight moved");
  c = await colours(page, ENTRIES);
  assert.deepStrictEqual(c.cells, [c.canvas, selection, c.canvas, c.canvas, c.canvas], "entry 2 highlighted");
  // And the rest of the grid in the theme's background.
  const rest = await colours(page, [[2, 2], [14, 30], [21, 40]]);
  assert.deepStrictEqual(rest.cells, [c.canvas, c.canvas, c.canvas]);
  await page.context().close();
});

test("forced colours: the typing cursor in the selection's colour", async () => {
  const page = await lib.openPage(env, { forcedColors: "active", reducedMotion: "reduce" });
  for (let i = 0; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  const cursor = await page.evaluate(() => {
    const el = document.getElementById("cursor");
    const r = el.getBoundingClientRect();
    return { visible: getComputedStyle(el).visibility === "visible" && r.width > 0 && r.height > 0,
      x: r.x + r.width / 2, y: r.y + r.height / 2, colour: getComputedStyle(el).backgroundColor };
  });
  assert.ok(cursor.visible, "the cursor shows");
  const shot = await page.screenshot({ clip: { x: Math.floor(cursor.x), y: Math.floor(cursor.y), width: 1, height: 1 } });
  const pixel = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    c.getContext("2d").drawImage(img, 0, 0);
    const d = c.getContext("2d").getImageData(0, 0, 1, 1).data;
    return [d[0], d[1], d[2]];
  }, shot.toString("base64"));
  const system = await colours(page, []);
  assert.notStrictEqual("rgb(" + pixel.join(", ") + ")", system.canvas, "the cursor is not the background: " + pixel);
  assert.match(cursor.colour, /^rgba?\(/);
  await page.screenshot({ path: path.join(lib.outputDir(), "forced-colours-cursor.png") });
  await page.context().close();
});

// The ring's box and whether it shows.
const ring = (page) => page.evaluate(() => {
  const el = document.getElementById("ring");
  const r = el.getBoundingClientRect();
  const g = document.getElementById("screen").getBoundingClientRect();
  return { shown: getComputedStyle(el).display !== "none", x: r.x - g.x, y: r.y - g.y, w: r.width, h: r.height,
    grid: { w: g.width, h: g.height }, cell: dozovuGrid.geometry() };
});

test("the keyboard's focus shows: around the list, around the grid, on the page's controls", async () => {
  const page = await lib.openPage(env);
  await lib.playSteps(page, right, 0);
  let r = await ring(page);
  assert.ok(r.shown, "the title's button has the focus: the ring shows");
  const g = r.cell;
  const near = (a, b) => Math.abs(a - b) < 0.5;
  assert.ok(near(r.x, 0) && near(r.y, 0) && near(r.w, 80 * g.cell / g.scale) && near(r.h, 25 * g.row / g.scale),
      "around the grid: " + JSON.stringify(r));
  await lib.sendKeys(page, right.steps[1].keys);
  await lib.waitScreen(page, right.steps[1], "the menu");
  r = await ring(page);
  // The menu's frame: rows 9 to 12, columns 29 to 50.
  assert.ok(r.shown && near(r.x, 28 * g.cell / g.scale) && near(r.y, 8 * g.row / g.scale) &&
      near(r.w, 22 * g.cell / g.scale) && near(r.h, 4 * g.row / g.scale), "around the menu's frame: " + JSON.stringify(r));
  // Tab leaves the mirror: no ring on the grid there.
  await page.keyboard.press("Tab");
  const away = await page.evaluate(() => document.activeElement.id);
  r = await ring(page);
  assert.ok(!r.shown || away === "sr-list" || away === "sr-go", "the ring follows the focus (" + away + ")");
  // The page's controls: an outline where the focus is.
  const phone = await lib.openPage(env, { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  await lib.waitFor(phone, (s) => s.text.includes("DO - ZOVU"), "title");
  await phone.focus('#keys button[data-key="enter"]');
  await phone.keyboard.press("Tab");
  const outline = await phone.evaluate(() => {
    const s = getComputedStyle(document.activeElement);
    return { id: document.activeElement.dataset.key, style: s.outlineStyle, width: parseFloat(s.outlineWidth) };
  });
  assert.strictEqual(outline.id, "backspace", "Tab went on to the next key");
  assert.ok(outline.style !== "none" && outline.width >= 2, "an outline: " + JSON.stringify(outline));
  await phone.context().close();
  await page.context().close();
});
