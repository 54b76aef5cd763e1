// The site as hosts serve it: under a strict policy with no violation, with
// WebAssembly refused (a message, never "program ended"), with no script at
// all and from a sub-path without its trailing slash (the page's own note).
"use strict";

const assert = require("node:assert");
const { test, before, after } = require("node:test");
const lib = require("./lib");

const env = {};
before(async () => {
  env.browser = await lib.launch();
});
after(async () => {
  await env.browser.close();
});

async function served(options, fn) {
  const server = await lib.serve(lib.SITE, options);
  try {
    await fn({ browser: env.browser, server });
  } finally {
    server.close();
  }
}

const NOTE_SLASH = /pridejte na jeji konec lomitko/;

test("under default-src 'self'; script-src 'self' 'wasm-unsafe-eval': the whole start, no violation", async () => {
  await served({ headers: { "Content-Security-Policy": lib.POLICY } }, async (e) => {
    const right = lib.headlessScreens("right");
    const page = await lib.openPage(e);
    const failed = [];
    // (site.json is the host's to give: without it the record is offered as
    // a download, and its request ends unread.)
    const optional = (url) => url.endsWith("/site.json");
    page.on("requestfailed", (r) => { if (!optional(r.url())) failed.push(r.url() + " " + r.failure().errorText); });
    page.on("response", (r) => { if (r.status() >= 400 && !optional(r.url())) failed.push(r.status() + " " + r.url()); });
    await lib.playSteps(page, right, 3);
    assert.ok(!(await page.isVisible("#note")), "the note is gone once the program runs");
    const font = await page.evaluate(() => document.fonts.check('16px "DozovuMono"', "\u2554\u2550\u2557"));
    assert.ok(font, "the font, from its script");
    assert.deepStrictEqual(page.errors, []);
    assert.deepStrictEqual(failed, []);
    await page.context().close();
  });
});

test("WebAssembly refused: the page says the program could not start", async () => {
  await served({ headers: { "Content-Security-Policy": "default-src 'self'" } }, async (e) => {
    const page = await lib.openPage(e);
    await page.waitForSelector("#note.failed", { state: "visible" });
    const text = await page.textContent("#note");
    assert.match(text, /Program testu se nepodarilo spustit/);
    assert.doesNotMatch(text, /skoncil/);
    assert.strictEqual(await page.getAttribute("#note", "role"), "alert");
    assert.ok(!(await page.isVisible("#again-link")), "never that the program ended");
    assert.ok(page.errors.some((x) => /Content Security/.test(x)), "refused by the policy: " + page.errors.join("\n"));
    await page.context().close();
  });
});

test("no script may run: the note in the page itself speaks", async () => {
  await served({}, async (e) => {
    const page = await lib.openPage(e, { javaScriptEnabled: false });
    assert.ok(await page.isVisible("#note"));
    assert.match(await page.textContent("#note"), /potrebuje JavaScript a WebAssembly/);
    assert.ok(!(await page.isVisible("#app")), "nothing of the program's page");
    await page.context().close();
  });
});

test("a sub-path without its trailing slash: the note says what to do; with it the test runs", async () => {
  await served({ under: "/tests/dozovu" }, async (e) => {
    const page = await lib.openPage(e, { url: e.server.url + "tests/dozovu" });
    await page.waitForLoadState("load");
    assert.ok(await page.isVisible("#note"));
    assert.match(await page.textContent("#note"), NOTE_SLASH);
    await page.goto(e.server.url + "tests/dozovu/");
    await lib.waitFor(page, (s) => s.text.includes("DO - ZOVU"), "the title under the slash");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
});
