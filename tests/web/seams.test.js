// No seams in the double lines at any size: every cell starts at a whole
// device pixel (within the browser's 64ths of a CSS pixel), and in a picture of the instructions screen the frame's
// lines run unbroken, across the top from cell to cell and down the left
// side from row to row.
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

const SIZES = [
  { viewport: { width: 800, height: 500 }, deviceScaleFactor: 1 },
  { viewport: { width: 1000, height: 640 }, deviceScaleFactor: 1 },
  { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 },
  { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
  { viewport: { width: 777, height: 555 }, deviceScaleFactor: 1.5 },
  { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1.25 },
  { viewport: { width: 1111, height: 701 }, deviceScaleFactor: 2 },
  { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
];

// The grey level of each pixel of a PNG, read through a canvas.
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
    const grey = [];
    for (let i = 0; i < d.length; i += 4) grey.push(d[i + 1]);
    return { width: img.width, height: img.height, grey };
  }, png.toString("base64"));
  await page.close();
  return out;
}

for (const size of SIZES) {
  const name = size.viewport.width + "x" + size.viewport.height + " at " + size.deviceScaleFactor;
  test("whole device pixels and unbroken lines at " + name, async () => {
    const page = await lib.openPage(env, size);
    await lib.playSteps(page, right, 2);  // the instructions, framed
    const g = await page.evaluate(() => {
      const dpr = devicePixelRatio;
      const display = document.getElementById("display").getBoundingClientRect();
      const row = document.querySelectorAll("#screen .row")[0];
      const starts = [];
      for (const span of row.children) {
        const text = span.firstChild;
        for (let c = 0; c < text.length; ++c) {
          const r = document.createRange();
          r.setStart(text, c);
          r.setEnd(text, c + 1);
          starts.push(r.getBoundingClientRect().left * dpr);
        }
      }
      const rows = [...document.querySelectorAll("#screen .row")].map((r) => r.getBoundingClientRect().top * dpr);
      return { dpr, left: display.left * dpr, top: display.top * dpr, width: display.width * dpr, starts, rows };
    });
    assert.strictEqual(g.starts.length, 80, "the glyphs of row 1");
    const cell = Math.round(g.width / 80);
    assert.ok(Math.abs(g.width / 80 - cell) < 0.01, "a whole number of device pixels a cell: " + g.width / 80);
    g.starts.forEach((x, c) => {
      assert.ok(Math.abs(x - (g.left + c * cell)) < 0.15 && Math.abs(x - Math.round(x)) < 0.15,
          "glyph " + c + " of row 1 at " + x + " device pixels");
    });
    const rowH = Math.round(g.rows[1] - g.rows[0]);
    g.rows.forEach((y, r) => assert.ok(Math.abs(y - (g.top + r * rowH)) < 0.15 && Math.abs(y - Math.round(y)) < 0.15,
        "row " + (r + 1) + " at " + y));

    const png = await page.screenshot();
    const img = await greys(png);
    const at = (x, y) => img.grey[y * img.width + x];
    const x0 = Math.round(g.left + cell);        // the top line, from cell 2
    const x1 = Math.round(g.left + 78 * cell);   // to cell 78 (the corner is cell 79)
    // The brightest pixel row in the top cell row's upper half: the outer stroke.
    let best = -1;
    let bestY = 0;
    for (let y = Math.round(g.top); y < Math.round(g.top + rowH); ++y) {
      let sum = 0;
      for (let x = x0; x < x1; ++x) sum += at(x, y);
      if (sum > best) { best = sum; bestY = y; }
    }
    let low = 255;
    let high = 0;
    for (let x = x0; x < x1; ++x) { low = Math.min(low, at(x, bestY)); high = Math.max(high, at(x, bestY)); }
    assert.ok(high > 100 && low >= 0.85 * high, "the top line, pixel row " + bestY + ": from " + low + " to " + high);
    // Down the left side, rows 2 to 22 (the corner is row 23): the brightest
    // pixel column in cell 1.
    const y0 = Math.round(g.top + rowH);
    const y1 = Math.round(g.top + 22 * rowH);
    best = -1;
    let bestX = 0;
    for (let x = Math.round(g.left); x < Math.round(g.left + cell); ++x) {
      let sum = 0;
      for (let y = y0; y < y1; ++y) sum += at(x, y);
      if (sum > best) { best = sum; bestX = x; }
    }
    low = 255;
    high = 0;
    for (let y = y0; y < y1; ++y) { low = Math.min(low, at(bestX, y)); high = Math.max(high, at(bestX, y)); }
    assert.ok(high > 100 && low >= 0.85 * high, "the left side, pixel column " + bestX + ": from " + low + " to " + high);
    await page.context().close();
  });
}
