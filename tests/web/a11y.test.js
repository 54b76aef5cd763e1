// The screen reader's layer, from what the program tells the page
// (dozovuPage.observe; the events are given here as the program gives
// them): the grid hidden from assistive technology, the item's header and
// question as text, a listbox that takes the list's keys, a text box for
// typed answers, a polite live region, the time left on F2, a pause shown
// beside the grid and in the title, the pause keys under the instructions,
// and the question before the page is left while a test runs.
"use strict";

const assert = require("node:assert");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

const observe = (page, event) => page.evaluate((e) => dozovuPage.observe(JSON.stringify(e)), event);
const announced = (page) => page.textContent("#announce").then((t) => t.trim());
const ITEM1 = { type: "screen", name: "item", item: 1, group: 1,
  question: ["Jedno z peti slov znamena priblize totez,co prvni.", "Tvym ukolem je slovo najit.", "RYCHLE"] };
const LIST1 = { type: "list", entries: ["dale", "prudce", "spesne", "silne", "vpred"], selected: 1 };

async function atItem1(page) {
  await lib.playSteps(page, right, 3);
  await observe(page, { type: "test", running: true });
  await observe(page, ITEM1);
  await observe(page, LIST1);
}

test("item 1: a listbox of five options, the highlighted one selected, moving with Down", async () => {
  const page = await lib.openPage(env, { open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  await atItem1(page);
  const snapshot = await page.locator("#mirror").ariaSnapshot();
  assert.match(snapshot, /heading "Otazka 1 z 80(, zbyva \d+ min)?" \[level=1\]/, snapshot);
  assert.match(snapshot, /RYCHLE/, snapshot);
  assert.match(snapshot, /listbox "Otazka 1 z 80(, zbyva \d+ min)? Jedno z peti slov/, snapshot);
  const options = await page.getByRole("option").evaluateAll((os) =>
    os.map((o) => o.textContent + (o.getAttribute("aria-selected") === "true" ? "*" : "")));
  assert.deepStrictEqual(options, ["dale*", "prudce", "spesne", "silne", "vpred"]);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), "sr-list", "the listbox has the focus");
  assert.strictEqual(await page.getAttribute("#sr-list", "aria-activedescendant"), "sr-option-1");
  assert.match(await announced(page), /^Otazka 1\. Jedno z peti slov znamena priblize totez,co prvni\. Tvym ukolem/);
  await page.evaluate(() => { window.__sent.length = 0; });
  await page.keyboard.press("ArrowDown");  // the listbox's key is the list's key
  await lib.until(page, () => window.__sent.includes(256 + 80), null, "Down to the program");
  await observe(page, { type: "select", selected: 2 });
  assert.strictEqual(await page.getAttribute("#sr-list", "aria-activedescendant"), "sr-option-2");
  const selected = await page.getByRole("option", { selected: true }).textContent();
  assert.strictEqual(selected, "prudce");
  // The grid's highlight moved with the same key.
  await lib.waitFor(page, (s) => s.attrs[14] !== right.steps[3].attrs[14], "the grid's highlight moved");
  await page.context().close();
});

test("item 11: a text box driven by the program; Backspace clears the whole answer", async () => {
  // (A text box with no caret: a focused input's blinking caret would keep
  // the browser drawing all the time.)
  const page = await lib.openPage(env, { open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  await atItem1(page);
  await observe(page, { type: "closed" });
  await observe(page, { type: "screen", name: "item", item: 11, group: 2,
    question: ["Napis na konec kazde rady cisel to,", "ktere ma logicky nasledovat.", "3 , 5 , 7 ,"] });
  await observe(page, { type: "field", text: "" });
  const box = page.getByRole("textbox", { name: "Odpoved" });
  assert.ok(await box.evaluate((b) => b === document.activeElement), "the text box has the focus");
  assert.ok(!(await page.isVisible("#sr-list")), "no listbox");
  await observe(page, { type: "typed", text: "9" });
  assert.strictEqual(await box.textContent(), "9");
  await page.evaluate(() => { window.__sent.length = 0; });
  await page.keyboard.press("Backspace");
  await lib.until(page, () => window.__sent.includes(8), null, "Backspace to the program");
  await observe(page, { type: "typed", text: "" });
  assert.strictEqual(await box.textContent(), "");
  const description = await box.evaluate((b) => b.getAttribute("aria-describedby").split(" ")
    .map((id) => document.getElementById(id).textContent).join(" "));
  assert.match(description, /3 , 5 , 7 ,/);
  await page.context().close();
});

test("the live region: a new item, a pause and its end, the minutes, the time-out, the rating", async () => {
  const page = await lib.openPage(env);
  await atItem1(page);
  const CASES = [
    [{ type: "clock", minutes: 11, seconds: 0 }, /^Otazka 1\./],  // no word for an ordinary minute
    [{ type: "clock", minutes: 10, seconds: 59 }, /^Zbyva 10 minut\.$/],
    [{ type: "held", cause: "pause-key" }, /^Test je pozastaven\. Pokracujte stiskem kterekoli klavesy\.$/],
    [{ type: "held", cause: "" }, /^Test pokracuje\.$/],
    [{ type: "screen", name: "item", item: 2, group: 1, question: ["ZACINAT"] }, /^Otazka 2\. ZACINAT$/],
    [{ type: "clock", minutes: 5, seconds: 59 }, /^Zbyva 5 minut\.$/],
    [{ type: "clock", minutes: 1, seconds: 59 }, /^Zbyva 1 minuta\.$/],
    [{ type: "clock", minutes: 1, seconds: 58 }, /^Zbyva 1 minuta\.$/],  // once a minute, not a second
    [{ type: "screen", name: "time-out" }, /^Cas vyprsel\.$/],
    [{ type: "screen", name: "rating", score: 37, percentage: 46.25, lines: ["Na odpovedi jste spravne odpovedel(a) : 37 ",
      "to je : 46.25  %"] },
    /^Hodnoceni\. Spravnych odpovedi: 37 z 80, to je 46\.25 %\. Na odpovedi jste spravne odpovedel\(a\) : 37 to je : 46\.25 %$/],
  ];
  for (const [event, words] of CASES) {
    await observe(page, event);
    assert.match(await announced(page), words, JSON.stringify(event));
  }
  assert.strictEqual(await page.getAttribute("#announce", "role"), "status");
  await page.context().close();
});

test("a screen without a list or a field: the focus on a button that goes on, one key a press", async () => {
  const page = await lib.openPage(env, { open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  await atItem1(page);
  await observe(page, { type: "screen", name: "rating", score: 1, percentage: 1.25, lines: ["to je : 1.25  %"] });
  const go = page.getByRole("button", { name: "Pokracovat" });
  assert.ok(await go.evaluate((b) => b === document.activeElement), "the button has the focus");
  await page.evaluate(() => { window.__sent.length = 0; });
  await page.keyboard.press(" ");  // the key itself goes to the program, once
  await go.evaluate((b) => b.click());  // a reader's click sends the screen's key
  // Both are queued by now; once the program has taken the queue, all is seen.
  await lib.until(page, () => dozovuPage.inputStats().waiting === 0, null, "taken");
  assert.deepStrictEqual(await lib.sentEvents(page), [32, 32]);
  await page.context().close();
});

test("the time left on F2, which never reaches the program", async () => {
  const page = await lib.openPage(env, { open: false });
  await lib.spyEvents(page);
  await page.goto(env.server.url);
  await atItem1(page);
  await observe(page, { type: "clock", minutes: 39, seconds: 12 });
  await page.evaluate(() => { window.__sent.length = 0; });
  await page.keyboard.press("F2");
  assert.strictEqual(await announced(page), "Zbyva 39 min 12 s.");
  assert.deepStrictEqual(await lib.sentEvents(page), []);
  assert.match(await page.textContent("#sr-head"), /^Otazka 1 z 80, zbyva 39 min$/);
  await page.context().close();
});

test("a pause: a line beside the grid and the title say so; the instructions name the pause keys", async () => {
  const page = await lib.openPage(env);
  await lib.playSteps(page, right, 2);
  await observe(page, { type: "screen", name: "instructions" });
  assert.match(await page.textContent("#line-text"), /Ctrl\+S nebo klavesa Pause/);
  assert.ok(await page.isVisible("#line-text"));
  await observe(page, { type: "held", cause: "pause-key" });
  assert.match(await page.textContent("#line-text"), /Test je pozastaven/);
  assert.strictEqual(await page.title(), "Pozastaveno - DO-ZOVU");
  await observe(page, { type: "held", cause: "" });
  assert.strictEqual(await page.title(), "DO-ZOVU");
  assert.match(await page.textContent("#line-text"), /Ctrl\+S/, "back to the screen's own line");
  await observe(page, ITEM1);
  assert.strictEqual(await page.textContent("#line-text"), "", "an item has no line");
  await page.context().close();
  // On a touch screen the on-screen key is named first, where it is: beside
  // the grid on a phone on its side, below it on a tablet held upright.
  const TOUCH = [
    { viewport: { width: 844, height: 390 }, where: /tlacitko Pauza vedle obrazovky/ },
    { viewport: { width: 820, height: 1180 }, where: /tlacitko Pauza pod obrazovkou/ },
  ];
  for (const t of TOUCH) {
    const phone = await lib.openPage(env, { viewport: t.viewport, hasTouch: true, isMobile: true });
    await lib.waitFor(phone, (s) => s.text.includes("DO - ZOVU"), "title");
    await observe(phone, { type: "screen", name: "instructions" });
    assert.match(await phone.textContent("#line-text"), t.where, JSON.stringify(t.viewport));
    await phone.context().close();
  }
});

test("the grid is hidden from assistive technology; names only where the role allows one", async () => {
  const page = await lib.openPage(env);
  await atItem1(page);
  assert.strictEqual(await page.getAttribute("#display", "aria-hidden"), "true");
  assert.strictEqual(await page.getAttribute("html", "lang"), "cs");
  const client = await page.context().newCDPSession(page);
  const { nodes } = await client.send("Accessibility.getFullAXTree");
  const named = nodes.filter((n) => !n.ignored && n.name && n.name.value && n.name.sources &&
      n.name.sources.some((s) => s.type === "attribute" && s.value) &&
      ["generic", "none", "paragraph"].includes(n.role && n.role.value));
  assert.deepStrictEqual(named.map((n) => n.role.value + " " + n.name.value), []);
  const text = nodes.filter((n) => !n.ignored && n.role && n.role.value === "StaticText").map((n) => n.name.value).join("");
  assert.ok(!/[\u2550\u2551\u2554\u2557\u255a\u255d]/.test(text), "no frame characters reach a reader");
  await page.context().close();
});

test("leaving the page asks while a test runs, not before nor after", async () => {
  const CASES = [
    { what: "the menu", steps: 1, events: [], expect: "closed" },
    { what: "a running test", steps: 3, events: [{ type: "test", running: true }], expect: "asked" },
    { what: "after the end line", steps: 3,
      events: [{ type: "test", running: true }, { type: "test", running: false }], expect: "closed" },
  ];
  for (const c of CASES) {
    const page = await lib.openPage(env);
    await lib.playSteps(page, right, c.steps);  // keys: the page has had a person's gesture
    for (const e of c.events) await observe(page, e);
    assert.strictEqual(await lib.leave(page), c.expect, c.what);
    await page.context().close();
  }
});
