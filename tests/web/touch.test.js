// A whole run on a phone (touch emulation, 390 pixels wide): the on-screen
// keys for moving and confirming, the text input (and so the soft keyboard)
// for typed answers, every screen compared with the headless backend's.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();

const BUTTONS = { 328: "up", 336: "down", 327: "home", 335: "end", 13: "enter", 8: "backspace",
  32: "space" };

async function touchKeys(page, events) {
  let typed = "";
  const flush = async () => {
    if (!typed) return;
    assert.ok(await page.isVisible("#typing"), "the text input is there in an answer field");
    assert.ok(await page.evaluate(() => document.activeElement.id === "typing"), "and has the focus");
    await page.locator("#typing").fill(typed);  // what a soft keyboard gives: input, no keys
    typed = "";
  };
  for (const e of events) {
    if (BUTTONS[e]) {
      await flush();
      await page.locator('#keys button[data-key="' + BUTTONS[e] + '"]').tap();
    } else {
      typed += String.fromCharCode(e);
    }
  }
  await flush();
}

for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
  test("the grid is readable at " + viewport.width + "x" + viewport.height, async () => {
    const context = await env.browser.newContext({ viewport, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    await page.goto(env.server.url);
    await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "title");
    const size = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById("display")).fontSize));
    assert.ok(size >= 10, "font size " + size);
    assert.ok(await page.isVisible("#keys"), "the on-screen keys");
    const keys = await page.locator("#keys").boundingBox();
    assert.ok(keys.y + keys.height <= viewport.height + 1 || viewport.height > viewport.width,
        "the keys fit in landscape: " + JSON.stringify(keys));
    await context.close();
  });
}

test("a whole run by touch", async () => {
  const expected = lib.headlessScreens("right");
  const context = await env.browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
    isMobile: true });
  const page = await context.newPage();
  await page.goto(env.server.url);
  let pictured = false;
  // The title takes the space bar like any key; the menu and the rest come by touch.
  for (let i = 0; i < expected.steps.length; ++i) {
    const step = expected.steps[i];
    if (i === expected.steps.length - 1) {
      await page.keyboard.press("x");  // the farewell ends on any key
    } else {
      await touchKeys(page, step.keys);
    }
    const shown = await lib.waitScreen(page, step, "touch step " + i);
    if (shown.cursor && !pictured) {
      pictured = true;
      await page.screenshot({ path: require("node:path").join(lib.outputDir(), "touch-answer.png") });
    }
  }
  assert.strictEqual((await lib.readScreen(page)).ended, 0);
  await context.close();
});
