// How the page gets its program: over http the wasm file, compiled as it
// arrives (wasm.js, its base64 form, is never asked for); from a host that
// sends it under another type, compiled from its bytes; opened from disk,
// the base64 form. The font comes in its script (font.js) either way. A
// site as built asks for nothing it lacks (it ships a site.json), each file
// once, and the console stays quiet.
"use strict";

const assert = require("node:assert");
const path = require("node:path");
const { test, before } = require("node:test");
const lib = require("./lib");

const env = lib.useBrowser();
let right;
before(() => {
  right = lib.headlessScreens("right");
});

// Every request of the page, with its answer's status and type.
function requests(page) {
  const seen = [];
  page.on("requestfinished", async (r) => {
    const response = await r.response();
    seen.push({ url: r.url(), status: response ? response.status() : 0,
      type: response ? response.headers()["content-type"] || "" : "" });
  });
  page.on("requestfailed", (r) => seen.push({ url: r.url(), status: -1, type: r.failure().errorText }));
  return seen;
}
const file = (url) => url.slice(url.lastIndexOf("/") + 1).replace(/\?.*$/, "");

test("over http: the wasm file, compiled as it arrives; no base64, no failed request", async () => {
  const page = await lib.openPage(env, { open: false });
  const seen = requests(page);
  const logged = [];
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") logged.push(m.text()); });
  const streamed = [];
  await page.exposeFunction("__streamed", (name) => streamed.push(name));
  await page.addInitScript(() => {
    const real = WebAssembly.compileStreaming;
    WebAssembly.compileStreaming = (source) => { window.__streamed("compileStreaming"); return real(source); };
  });
  await page.goto(env.server.url);
  await lib.playSteps(page, right, 1);
  const files = seen.map((r) => file(r.url));
  assert.ok(files.includes("dozovu.wasm"), "the wasm file: " + files);
  assert.ok(!files.includes("wasm.js"), "not its base64 form: " + files);
  assert.strictEqual(files.filter((f) => f === "dozovu.wasm").length, 1, "asked for once");
  assert.deepStrictEqual(streamed, ["compileStreaming"]);
  assert.deepStrictEqual(seen.filter((r) => r.status !== 200), [], "every request answered");
  assert.strictEqual(files.filter((f) => f === "site.json").length, 1, "the site's settings, asked for once: " + files);
  assert.ok(files.includes("font.js") && !files.includes("DejaVuSansMono-cp437.ttf"),
      "the font from its script (a package leaves the font's file out): " + files);
  await page.waitForTimeout(3500);  // a preload left unused is said after three seconds
  assert.deepStrictEqual(logged, [], "nothing for the console");
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("a host that sends the wasm as application/octet-stream: compiled from its bytes", async () => {
  const page = await lib.openPage(env, { open: false });
  const seen = requests(page);
  await page.route("**/dozovu.wasm", async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, headers: { ...response.headers(), "content-type": "application/octet-stream" } });
  });
  await page.goto(env.server.url);
  await lib.playSteps(page, right, 3);
  const wasm = seen.filter((r) => file(r.url) === "dozovu.wasm");
  assert.strictEqual(wasm.length, 1, "asked for once: " + JSON.stringify(wasm));
  assert.strictEqual(wasm[0].type, "application/octet-stream");
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

test("opened from disk: the base64 form, and the program runs", async () => {
  const page = await lib.openPage(env, { open: false });
  const seen = requests(page);
  await page.goto("file://" + path.resolve(lib.SITE, "index.html"));
  await lib.playSteps(page, right, 1);
  const files = seen.map((r) => file(r.url));
  assert.ok(files.includes("wasm.js") && files.includes("font.js"), "the base64 forms: " + files);
  assert.ok(!files.includes("dozovu.wasm") && !files.includes("site.json"), "no fetch from disk: " + files);
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});
