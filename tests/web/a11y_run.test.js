// The screen reader's layer over a real run: what the program tells the
// page, as it runs, makes the mirror, the listbox, the text box, the live
// region, the pause line and the question before leaving.
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

const announced = (page) => page.textContent("#announce").then((t) => t.trim());
const options = (page) => page.getByRole("option").evaluateAll((os) =>
  os.map((o) => o.textContent + (o.getAttribute("aria-selected") === "true" ? "*" : "")));
const focused = (page) => page.evaluate(() => document.activeElement.id);

test("title, menu, item 1 and item 11 as a screen reader gets them", async () => {
  const page = await lib.openPage(env);
  await lib.waitScreen(page, right.steps[0], "title");
  assert.strictEqual(await focused(page), "sr-go", "the title: the button that goes on");
  await lib.sendKeys(page, right.steps[1].keys);
  await lib.waitScreen(page, right.steps[1], "menu");
  assert.deepStrictEqual(await options(page), ["Start programu*", "Konec programu"]);
  assert.strictEqual(await focused(page), "sr-list");
  for (let i = 2; i <= 3; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  // Item 1: the listbox, its question, the intro above it, the live region.
  await lib.until(page, () => document.getElementById("sr-head").textContent.startsWith("Otazka 1 z 80"), null, "item 1");
  assert.deepStrictEqual(await options(page), ["dale*", "prudce", "spesne", "silne", "vpred"]);
  assert.strictEqual(await focused(page), "sr-list");
  assert.match(await page.textContent("#sr-text"), /RYCHLE/);
  assert.match(await page.textContent("#sr-intro"), /Jedno z peti slov znamena priblize totez,co prvni\./);
  assert.strictEqual(await announced(page), "Otazka 1. RYCHLE");
  await page.keyboard.press("ArrowDown");
  await lib.until(page, () => document.getElementById("sr-list").getAttribute("aria-activedescendant") === "sr-option-2",
      null, "the highlight moved");
  assert.deepStrictEqual(await options(page), ["dale", "prudce*", "spesne", "silne", "vpred"]);
  await page.keyboard.press("ArrowUp");
  // A pause and its end.
  await page.keyboard.press("Pause");
  await lib.until(page, () => document.title === "Pozastaveno - DO-ZOVU", null, "the title says paused");
  assert.match(await page.textContent("#line-text"), /Test je pozastaven/);
  assert.match(await announced(page), /Test je pozastaven/);
  await page.keyboard.press("x");
  await lib.until(page, () => document.title === "DO-ZOVU", null, "the title back");
  assert.strictEqual(await announced(page), "Test pokracuje.");
  assert.strictEqual(await page.textContent("#line-text"), "");
  // On to item 11: the text box follows what is typed.
  for (let i = 4; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await lib.until(page, () => document.activeElement.id === "sr-answer", null, "the text box has the focus");
  assert.match(await announced(page), /^Otazka 11\. 3 , 5 , 7 ,/);
  await page.keyboard.press("9");
  await lib.until(page, () => document.getElementById("sr-answer").textContent === "9", null, "typed");
  await page.keyboard.press("Backspace");
  await lib.until(page, () => document.getElementById("sr-answer").textContent === "", null, "cleared");
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("leaving asks once the start menu's first entry is chosen, not at the menu", async () => {
  const CASES = [{ steps: 1, expect: "closed" }, { steps: 3, expect: "asked" }];
  for (const c of CASES) {
    const page = await lib.openPage(env);
    await lib.playSteps(page, right, c.steps);
    assert.strictEqual(await lib.leave(page), c.expect, "after step " + c.steps);
    await page.context().close();
  }
});
