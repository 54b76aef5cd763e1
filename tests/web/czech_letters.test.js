// Czech letters typed in the page: at items 51 and 52 "světlo" and
// "květina" (typed at the keyboard, and through the phone's answer box)
// show without the marks the screen's character set lacks, are judged
// right, and the record keeps the letters as keyed; the page's lines leave
// the verdict out, and the program's count of right answers says they
// were right.
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

// Steps 0 to 53: title, menu, instructions and items 1 to 50 answered
// right; item 51's field is open.
async function toItem51(page) {
  for (let i = 0; i <= 53; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 51"), "item 51");
}

function itemLines(page) {
  return page.evaluate(() => {
    const runs = dozovuRecord.kept();
    return runs.length === 1 ? runs[0].lines.map((l) => JSON.parse(l)).filter((l) => l.record === "item") : [];
  });
}

async function expectKept(page) {
  const lines = await lib.until(page, () => {
    const runs = dozovuRecord.kept();
    return runs.length === 1 && runs[0].lines.filter((l) => l.includes('"item":52,')).length === 1;
  }, null, "item 52's line").then(() => itemLines(page));
  const of = (n) => lines.find((l) => l.item === n);
  assert.strictEqual(of(51).typed, "svetlo", JSON.stringify(of(51)));
  assert.strictEqual(of(51).keyed, "světlo", JSON.stringify(of(51)));
  assert.strictEqual(of(52).typed, "kvetina", JSON.stringify(of(52)));
  assert.strictEqual(of(52).keyed, "květina", JSON.stringify(of(52)));
  for (const l of lines) assert.ok(!("correct" in l), "a verdict on the page's line: " + JSON.stringify(l));
}

// The program's own count: time out at once and read the score (50 right
// before item 51, so 52 with both words).
async function expectScore(page, score) {
  await page.clock.runFor(40 * 60 * 1000);
  await lib.waitFor(page, (s) => s.text.includes("odpovedel(a) : " + score + " "), "the score " + score, 60000);
}

test("typed at the keyboard: shown without marks, judged right, kept as keyed", async () => {
  const page = await lib.openPage(env, { clock: true });
  await toItem51(page);
  const type = (text) => page.evaluate((t) => {
    for (const key of [...t, "Enter"]) {
      document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
    }
  }, text);
  await page.evaluate(() => {
    for (const key of [..."světlo"]) {
      document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
    }
  });
  await lib.waitFor(page, (s) => s.rows[14].slice(44, 50) === "svetlo", "svetlo in the field");
  await page.keyboard.press("Enter");
  await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 52"), "item 52");
  await type("květina");
  await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 53"), "item 53");
  await expectKept(page);
  await expectScore(page, 52);
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("typed into a phone's answer box: the same", async () => {
  const page = await lib.openPage(env, { clock: true, viewport: { width: 844, height: 390 }, hasTouch: true,
    isMobile: true });
  await toItem51(page);
  const box = page.locator("#answer");
  await box.fill("světlo");
  await lib.waitFor(page, (s) => s.rows[14].slice(44, 50) === "svetlo", "svetlo in the field");
  await page.keyboard.press("Enter");
  await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 52"), "item 52");
  await box.fill("květina");
  await page.keyboard.press("Enter");
  await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 53"), "item 53");
  await expectKept(page);
  await expectScore(page, 52);
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});
