// The page against the headless backend for the first screens, pause, a
// hidden tab, monochrome, and a screenshot of an item screen.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { test, before, after } = require("node:test");
const lib = require("./lib");

let server;
let browser;
let right;

before(async () => {
  server = await lib.serve();
  browser = await lib.launch();
  right = lib.headlessScreens("right");
});
after(async () => {
  await browser.close();
  server.close();
});

async function openPage(options = {}, query = "") {
  const page = await browser.newPage({ viewport: { width: 1000, height: 640 }, ...options });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.errors = errors;
  return page;
}

function countdownOf(screen) {
  const m = /Zbyva casu: +(\d+) +: +(\d+)/.exec(screen.rows[0]);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

test("title, menu, instructions and the first item are the headless screens", async () => {
  const page = await openPage();
  await page.goto(server.url);
  assert.strictEqual(await page.getAttribute("html", "lang"), "cs");
  const names = ["title", "menu", "instructions", "item 1"];
  for (let i = 0; i < names.length; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    const shown = await lib.waitScreen(page, right.steps[i], names[i]);
    assert.strictEqual(shown.text.split("\n").length, 25, "one line per row");
  }
  // The 40-column title is drawn at double width: it spans the 80 columns.
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test("the item screen as a picture", async () => {
  const page = await openPage();
  await page.goto(server.url);
  for (let i = 0; i <= 4; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  // Item 2 with its countdown on the top line.
  await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown");
  const file = path.join(lib.outputDir(), "item.png");
  await page.screenshot({ path: file });
  assert.ok(fs.statSync(file).size > 10000, "a picture of the screen");
  console.log("# screenshot: " + file);
  await page.close();
});

test("a pause holds the countdown and swallows the key that ends it", async () => {
  const page = await openPage();
  await page.clock.install();
  await page.goto(server.url);
  for (let i = 0; i <= 3; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await page.clock.pauseAt(Date.now() + 1000);
  await page.clock.runFor(3000);
  const before = countdownOf(await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown"));
  for (const pauseKey of ["Control+s", "Pause"]) {
    const held = await lib.readScreen(page);
    await page.keyboard.press(pauseKey);
    await page.clock.runFor(10000);
    let now = await lib.readScreen(page);
    assert.strictEqual(countdownOf(now), countdownOf(held), pauseKey + ": the countdown stands");
    await page.keyboard.press("ArrowDown");  // ends the pause, swallowed
    await page.clock.runFor(3000);
    now = await lib.waitFor(page, (s) => countdownOf(s) < countdownOf(held), pauseKey + ": runs again");
    assert.deepStrictEqual(now.attrs.slice(13, 20), held.attrs.slice(13, 20),
        pauseKey + ": the choice did not move");
  }
  assert.ok(before - countdownOf(await lib.readScreen(page)) <= 8, "only the running time counted");
  await page.close();
});

test("a hidden tab holds the program until it is shown again", async () => {
  const page = await openPage();
  await page.clock.install();
  await page.goto(server.url);
  for (let i = 0; i <= 3; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await page.clock.pauseAt(Date.now() + 1000);
  await page.clock.runFor(2000);
  const held = await lib.waitFor(page, (s) => countdownOf(s) !== null, "countdown");
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  await page.clock.runFor(20000);
  assert.strictEqual(countdownOf(await lib.readScreen(page)), countdownOf(held), "hidden: it stands");
  await setHidden(false);  // no key needed, unlike a pause
  await page.clock.runFor(3000);
  const now = await lib.waitFor(page, (s) => countdownOf(s) < countdownOf(held), "runs again");
  assert.ok(countdownOf(held) - countdownOf(now) <= 4, "the hidden time did not count");
  await page.close();
});

test("?mono skips the colour title and draws two looks only", async () => {
  const page = await openPage();
  await page.goto(server.url + "?mono");
  await lib.waitFor(page, (s) => s.text.includes("Start programu"), "menu first");
  const classes = await page.evaluate(() =>
    [...new Set([...document.querySelectorAll("#screen span")].map((s) => s.className))]);
  assert.ok(classes.every((c) => c === "m0" || c === "m1"), "classes: " + classes);
  await page.close();
});

test("Ctrl+C ends the program at its next text and the page offers to start again", async () => {
  const page = await openPage();
  await page.goto(server.url);
  for (let i = 0; i <= 1; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
  await page.keyboard.press("Control+c");
  assert.strictEqual((await lib.readScreen(page)).ended, null, "the menu writes nothing until a key");
  await page.keyboard.press("ArrowDown");
  const end = await lib.waitFor(page, (s) => s.ended !== null, "the end");
  assert.strictEqual(end.ended, 0);
  assert.ok(await page.isVisible("#again-link"), "one line to start again");
  assert.ok(end.text.includes("Start programu"), "the last screen stays");
  await page.click("#again-link");
  await lib.waitScreen(page, right.steps[0], "title again");
  await page.close();
});
