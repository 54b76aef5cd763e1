// Whole runs in the browser, every screen compared cell by cell (but the
// countdown's) with the headless backend's for the same keys: every answer
// right (80, band 8), and Enter alone everywhere.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();

const RUNS = [
  { script: "right", score: "Na odpovedi jste spravne odpovedel(a) : 80 ",
    band: "Inteligencni kvocient mas pres 135." },
  { script: "enter", score: "Na odpovedi jste spravne odpovedel(a) : 2 ", band: null },
];

for (const run of RUNS) {
  test("a whole run: " + run.script, async () => {
    const expected = lib.headlessScreens(run.script);
    const page = await lib.openPage(env);
    let sawScore = false;
    let sawBand = run.band === null;
    for (let i = 0; i < expected.steps.length; ++i) {
      const step = expected.steps[i];
      await lib.sendKeys(page, step.keys);
      const shown = await lib.waitScreen(page, step, run.script + " step " + i);
      sawScore = sawScore || shown.text.includes(run.score);
      sawBand = sawBand || shown.text.includes(run.band);
    }
    assert.ok(sawScore, "the score");
    assert.ok(sawBand, "the band");
    const end = await lib.readScreen(page);
    assert.strictEqual(end.ended, 0);
    assert.ok(await page.isVisible("#again-link"));
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
}
