// The page's input bounds: a 1,000,000-character paste into the answer box
// is cut to what an answer holds and the test goes on; a storm of keys in
// one task fills the queue to its 4096 and the rest is dropped and counted,
// while the pause key still gets through.
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

// Plays to item 11, the first typed answer; step 14 answers it.
// (On the desktop the answer box is the mirror's, opened by the program's
// word, given here as the program gives it.)
async function toItem11(page) {
  for (let i = 0; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  if (!(await page.evaluate(() => dozovuFit.coarse()))) {
    await page.evaluate(() => dozovuPage.observe(JSON.stringify({ type: "field", text: "" })));
  }
  await lib.until(page, () => ["answer", "sr-answer"].includes(document.activeElement.id), null, "the answer box");
}

// Clears the answer, types the right one and reaches item 12. (Typed text
// that reaches column 80 covers the frame's right side there, as in the
// terminal, so the screen is checked by its texts.)
async function answerAndGoOn(page) {
  await page.keyboard.press("Backspace");  // clears the whole answer
  await lib.waitFor(page, (s) => !s.rows[14].includes("77"), "the answer cleared");
  await lib.sendKeys(page, right.steps[14].keys);
  await lib.waitFor(page, (s) => s.rows[0].includes("Otazka cislo: 12") && s.rows[14].includes("28 , 21 , 14 ,"),
      "item 12 after the paste");
}

test("a 1,000,000-character paste on a phone: cut, alive, and the test goes on", async () => {
  const page = await lib.openPage(env, { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  await toItem11(page);
  const huge = "7".repeat(1000000);
  await page.locator("#answer").fill(huge);  // as the soft keyboard's paste: the box's maxlength holds
  await lib.waitFor(page, (s) => s.rows[14].includes("77"), "the paste's start typed");
  // The same text put into the box by a script, past maxlength: the page cuts it.
  await page.evaluate((text) => {
    const box = document.getElementById("answer");
    box.value = text;
    box.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertFromPaste" }));
  }, huge);
  const stats = await page.evaluate(() => dozovuPage.inputStats());
  assert.ok(stats.cut > 999000, "cut: " + JSON.stringify(stats));
  assert.ok(stats.waiting <= 2 * 80 + 1, "nothing like a million queued: " + JSON.stringify(stats));
  assert.strictEqual(await page.evaluate(() => document.getElementById("answer").maxLength), 80);
  await answerAndGoOn(page);
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("a paste on the desktop into the answer box, the same", async () => {
  const page = await lib.openPage(env);
  await toItem11(page);
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, "7".repeat(1000000));
  const stats = await page.evaluate(() => dozovuPage.inputStats());
  assert.ok(stats.cut >= 1000000 - 80 && stats.waiting <= 80, JSON.stringify(stats));
  await lib.waitFor(page, (s) => s.rows[14].includes("77"), "the paste's start typed");
  await answerAndGoOn(page);
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("a storm of keys: 4096 queued, the rest dropped and counted, the pause key never", async () => {
  const page = await lib.openPage(env, { clock: true });
  await toItem11(page);
  await lib.holdClock(page);
  await page.clock.runFor(3000);
  const stats = await page.evaluate(() => {
    const key = (k) => document.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
    for (let i = 0; i < 10000; ++i) key("7");
    key("Pause");
    return dozovuPage.inputStats();
  });
  assert.deepStrictEqual(stats, { waiting: 4097, dropped: 10000 - 4096, cut: 0 });
  // The program takes them all, then holds in the pause.
  await lib.until(page, () => dozovuPage.inputStats().waiting === 0, null, "the queue taken");
  const held = await lib.readScreen(page);
  await page.clock.runFor(10000);
  assert.strictEqual(lib.countdownOf(await lib.readScreen(page)), lib.countdownOf(held), "paused");
  await page.keyboard.press("x");  // ends the pause, swallowed
  await page.clock.runFor(2000);
  await lib.waitFor(page, (s) => lib.countdownOf(s) < lib.countdownOf(held), "runs again");
  await answerAndGoOn(page);
  await page.context().close();
});
