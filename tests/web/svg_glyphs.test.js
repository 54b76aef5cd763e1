// The README's pictures in Chromium: every glyph of every <text> lands at
// the x the picture gives it, so no run of blanks collapses and no frame
// breaks apart.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { test, before, after } = require("node:test");
const lib = require("./lib");

const DIR = process.env.DOZOVU_SCREENS_DIR || path.resolve(__dirname, "../../docs/screens");
const env = {};
before(async () => {
  env.server = await lib.serve(DIR);
  env.browser = await lib.launch();
});
after(async () => {
  await env.browser.close();
  env.server.close();
});

const files = fs.readdirSync(DIR).filter((f) => f.endsWith(".svg")).sort();

test("there are pictures to check", () => {
  assert.ok(files.length >= 8, "pictures in " + DIR + ": " + files);
});

for (const file of files) {
  test(file + ": each glyph at its own x", async () => {
    const page = await lib.openPage(env, { url: env.server.url + file });
    const misplaced = await page.evaluate(() => {
      const out = [];
      let glyphs = 0;
      for (const t of document.querySelectorAll("text")) {
        const xs = t.getAttribute("x").trim().split(/\s+/).map(Number);
        const n = t.getNumberOfChars();
        if (n !== xs.length) out.push(n + " glyphs for " + xs.length + " positions: " + t.textContent);
        for (let i = 0; i < Math.min(n, xs.length); ++i) {
          ++glyphs;
          const x = t.getStartPositionOfChar(i).x;
          if (Math.abs(x - xs[i]) > 0.01) out.push("glyph " + i + " of '" + t.textContent + "' at " + x + ", not " + xs[i]);
        }
      }
      return { out: out.slice(0, 10), glyphs };
    });
    assert.deepStrictEqual(misplaced.out, []);
    assert.ok(misplaced.glyphs > 0, "glyphs checked");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
}
