// The page's memory: the wasm heap's high-water mark (sbrk's break, from the
// probe build of the same program, which exports sbrk and grows from the
// smallest memory) over a whole run with every answer right, and over a
// 1,000,000-character paste into the answer box of item 11 on a phone. The
// site's INITIAL_MEMORY and its cap are chosen from these figures.
//
//   cmake --build --preset web --target dozovu_web_probe
//   node bench/web/memory.js        (site: build-web/site or $DOZOVU_SITE)
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const lib = require("../../tests/web/lib");

const PROBE = process.env.DOZOVU_PROBE || path.resolve(__dirname, "../../build-web/web/probe");

async function probePage(env, options) {
  const page = await lib.openPage(env, { ...options, open: false });
  const js = fs.readFileSync(path.join(PROBE, "dozovu.js"));
  const wasm = fs.readFileSync(path.join(PROBE, "dozovu.wasm"));
  await page.route("**/dozovu.js", (r) => r.fulfill({ body: js, contentType: "text/javascript" }));
  await page.route("**/dozovu.wasm", (r) => r.fulfill({ body: wasm, contentType: "application/wasm" }));
  await page.goto(env.server.url);
  await page.waitForFunction(() => window.Module && window.Module.calledRun);
  return page;
}

const sample = (page) => page.evaluate(() => ({ brk: Module._sbrk(0), memory: wasmMemory.buffer.byteLength }));
const mib = (b) => (b / 1048576).toFixed(2) + " MiB";

(async () => {
  const server = await lib.serve();
  const browser = await lib.launch();
  const env = { server, browser };
  const run = lib.headlessScreens("right");

  let page = await probePage(env, {});
  const start = await sample(page);
  let high = start.brk;
  for (let i = 0; i < run.steps.length; ++i) {
    await lib.sendKeys(page, run.steps[i].keys);
    await lib.waitScreen(page, run.steps[i], "step " + i);
    high = Math.max(high, (await sample(page)).brk);
  }
  const end = await sample(page);
  console.log("whole run: break at the start " + mib(start.brk) + ", highest " + mib(high) + " (heap used " +
      ((high - start.brk) / 1024).toFixed(1) + " KiB), memory " + mib(end.memory));
  await page.context().close();

  page = await probePage(env, { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  for (let i = 0; i < 14; ++i) {
    await lib.sendKeys(page, run.steps[i].keys);
    await lib.waitScreen(page, run.steps[i], "step " + i);
  }
  const before = await sample(page);
  await page.locator("#answer").fill("7".repeat(1000000));
  await lib.waitFor(page, (s) => s.rows[14].includes("7777"), "the paste's first characters");
  const after = await sample(page);
  const stats = await page.evaluate(() => dozovuPage.inputStats());
  console.log("1,000,000-character paste: break " + mib(before.brk) + " -> " + mib(after.brk) +
      ", memory " + mib(after.memory) + "; page queue " + JSON.stringify(stats));
  await page.context().close();
  await browser.close();
  server.close();
})();
