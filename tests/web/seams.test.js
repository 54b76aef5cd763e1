// No seams at any size and pixel ratio (1, 1.25, 1.5, 2, 2.625 and 3): the
// grid's canvas is whole CSS pixels at a whole CSS pixel with the device's
// pixels as its backing store, every cell whole device pixels; in a picture
// of the instructions screen the frame's double lines run unbroken, across
// the top from cell to cell and down the left side from row to row; in a
// picture of item 1 no dark pixel row crosses the list box between its
// entries.
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

const PHONE = { hasTouch: true, isMobile: true };
const SIZES = [
  { viewport: { width: 800, height: 500 }, deviceScaleFactor: 1 },
  { viewport: { width: 1000, height: 640 }, deviceScaleFactor: 1 },
  { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 },
  { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
  { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1.25 },
  { viewport: { width: 777, height: 555 }, deviceScaleFactor: 1.5 },
  { viewport: { width: 1111, height: 701 }, deviceScaleFactor: 2 },
  { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, ...PHONE },
  { viewport: { width: 1024, height: 640 }, deviceScaleFactor: 2.625 },
  { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...PHONE },
];

// The grey level (green channel) of each pixel of a PNG, read through a canvas.
async function greys(png) {
  const page = await env.browser.newPage();
  const out = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    let grey = "";
    const chunk = [];
    for (let i = 0; i < d.length; i += 4) {
      chunk.push(d[i + 1]);
      if (chunk.length === 8192) { grey += String.fromCharCode(...chunk); chunk.length = 0; }
    }
    grey += String.fromCharCode(...chunk);
    return { width: img.width, height: img.height, grey: btoa(grey) };
  }, png.toString("base64"));
  await page.close();
  return { ...out, grey: Buffer.from(out.grey, "base64") };
}

// The grid's place in device pixels, its cells' size, the canvas's box.
function placeOf(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    const dpr = devicePixelRatio;
    return { dpr, box: [box.left, box.top, box.width, box.height], back: [canvas.width, canvas.height],
      left: Math.round(box.left * dpr), top: Math.round(box.top * dpr), ...dozovuGrid.geometry() };
  });
}

// The lightest and darkest pixel along a line; the brightest line of pixels
// near it first, as the stroke of a box line.
function spanAlong(img, from, to, across, horizontal) {
  const at = (a, b) => (horizontal ? img.grey[b * img.width + a] : img.grey[a * img.width + b]);
  let best = -1;
  let line = 0;
  for (let b = across[0]; b < across[1]; ++b) {
    let sum = 0;
    for (let a = from; a < to; ++a) sum += at(a, b);
    if (sum > best) { best = sum; line = b; }
  }
  let low = 255;
  let high = 0;
  for (let a = from; a < to; ++a) { low = Math.min(low, at(a, line)); high = Math.max(high, at(a, line)); }
  return { line, low, high };
}

for (const size of SIZES) {
  const name = size.viewport.width + "x" + size.viewport.height + " at " + size.deviceScaleFactor;
  test("whole device pixels, unbroken lines and no seam in the list box at " + name, async () => {
    const page = await lib.openPage(env, size);
    await lib.playSteps(page, right, 2);  // the instructions, framed
    const g = await placeOf(page);
    g.box.forEach((v) => assert.ok(Number.isInteger(v), "the canvas at whole CSS pixels: " + JSON.stringify(g)));
    assert.deepStrictEqual(g.back, [Math.round(g.box[2] * g.dpr), Math.round(g.box[3] * g.dpr)],
        "the device's pixels behind the canvas: " + JSON.stringify(g));
    assert.ok(Number.isInteger(g.cell) && Number.isInteger(g.row), "whole device pixels a cell: " + JSON.stringify(g));
    assert.ok(80 * g.cell <= g.back[0] && 25 * g.row <= g.back[1], "the grid in the canvas: " + JSON.stringify(g));

    let img = await greys(await page.screenshot());
    // The top line from cell 2 to cell 78 (the corner is cell 79), in the
    // top row's upper half or so.
    const top = spanAlong(img, g.left + g.cell, g.left + 78 * g.cell, [g.top, g.top + g.row], true);
    assert.ok(top.high > 100 && top.low >= 0.85 * top.high,
        "the top line, pixel row " + top.line + ": from " + top.low + " to " + top.high);
    // Down the left side, rows 2 to 22 (the corner is row 23), in cell 1.
    const side = spanAlong(img, g.top + g.row, g.top + 22 * g.row, [g.left, g.left + g.cell], false);
    assert.ok(side.high > 100 && side.low >= 0.85 * side.high,
        "the left side, pixel column " + side.line + ": from " + side.low + " to " + side.high);

    // Item 1's list: entries 2 to 5 (rows 16 to 19) on grey, columns 30 to
    // 41; a seam would be a pixel row dark all across.
    await lib.sendKeys(page, right.steps[3].keys);
    await lib.waitScreen(page, right.steps[3], "item 1");
    img = await greys(await page.screenshot());
    const x0 = g.left + 29 * g.cell;
    const x1 = g.left + 41 * g.cell;
    const dark = [];
    for (let y = g.top + 15 * g.row; y < g.top + 19 * g.row; ++y) {
      let n = 0;
      for (let x = x0; x < x1; ++x) if (img.grey[y * img.width + x] < 64) ++n;
      if (n > 0.9 * (x1 - x0)) dark.push(y - g.top);
    }
    assert.deepStrictEqual(dark, [], "dark pixel rows across the list box (rows of " + g.row + ")");
    // And the list is there: the box's grey between the entries' text.
    assert.ok(img.grey[(g.top + 15 * g.row + 1) * img.width + x0 + 1] > 150, "the list box's grey");
    await page.context().close();
  });
}
