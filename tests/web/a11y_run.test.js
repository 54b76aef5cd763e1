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

// The accessible description of the node the focus is on, as the browser
// computes it for a screen reader.
async function focusedDescription(page) {
  const client = await page.context().newCDPSession(page);
  const { nodes } = await client.send("Accessibility.getFullAXTree");
  const node = nodes.find((n) => !n.ignored && n.role.value !== "RootWebArea" && n.properties &&
      n.properties.some((p) => p.name === "focused" && p.value.value));
  return node ? { role: node.role.value, name: node.name.value, description: node.description && node.description.value }
    : null;
}

test("title, menu, item 1 and item 11 as a screen reader gets them", async () => {
  const page = await lib.openPage(env, { open: false });
  await page.addInitScript(() => {
    window.__said = [];
    document.addEventListener("DOMContentLoaded", () => {
      const region = document.getElementById("announce");
      new MutationObserver(() => window.__said.push(region.textContent.trim()))
        .observe(region, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(env.server.url);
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
  // Group 1's introduction and its first item, said at once.
  assert.match(await announced(page), new RegExp("^Skupina 1\\. Jedno z peti slov znamena priblize totez,co prvni\\. " +
      "Tvym ukolem je slovo najit\\. RYCHLE Vyberte sipkami a stlacte ENTER Otazka 1\\. RYCHLE$"));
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
  // Every item's heading has the time left.
  for (let i = 4; i <= 13; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
    assert.match(await page.textContent("#sr-head"), new RegExp("^Otazka " + (i - 2) + " z 80, zbyva 39 min$"));
  }
  await lib.until(page, () => document.activeElement.id === "sr-answer", null, "the text box has the focus");
  // Group 2's introduction with item 11; the text box is described by the
  // group's task and the item's question.
  assert.match(await announced(page), /^Skupina 2\. Napis na konec kazde rady cisel to, ktere ma logicky nasledovat\. .*Otazka 11\. 3 , 5 , 7 ,$/);
  const box = await focusedDescription(page);
  assert.strictEqual(box.role, "textbox");
  assert.strictEqual(box.name, "Odpoved");
  assert.match(box.description, /^Napis na konec kazde rady cisel to, ?ktere ma logicky nasledovat\..*3 , 5 , 7 ,$/);
  const said = await page.evaluate(() => window.__said);
  for (const group of [1, 2]) {
    assert.strictEqual(said.filter((w) => w.startsWith("Skupina " + group + ". ")).length, 1, "group " + group + ": " + said.join("\n"));
  }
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
