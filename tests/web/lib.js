// What the browser tests share: a static server for the site on 127.0.0.1,
// Debian's Chromium through playwright-core, the page's screen read back
// cell by cell, and the headless backend's screens for the same keys.
"use strict";

const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
let chromium;
try {
  ({ chromium } = require("playwright-core"));
} catch (e) {
  throw new Error("playwright-core is missing: run `npm ci` in tests/web first (" + e.message + ")");
}

const SITE = process.env.DOZOVU_SITE || path.resolve(__dirname, "../../build-web/site");
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8", ".wasm": "application/wasm", ".svg": "image/svg+xml",
  ".css": "text/css; charset=utf-8", ".ico": "image/x-icon" };

// `headers` go with every answer (a policy, for example); with `under` the
// site is served below that path (say "/tests/dozovu"), whose address
// without the trailing slash gives the index in place, as some hosts do.
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
function serve(dir = SITE, { headers = {}, under = "" } = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let name = decodeURIComponent(url.pathname);
    if (under) {
      if (name === under) name = "/index.html";
      else if (name.startsWith(under + "/")) name = name.slice(under.length);
      else name = "/missing";
    }
    let file = path.normalize(path.join(root, name));
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    if (name.endsWith("/")) file = path.join(file, "index.html");
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", ...headers });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: "http://127.0.0.1:" + server.address().port + "/", close: () => server.close() });
    });
  });
}

function chromiumPath() {
  for (const dir of (process.env.PATH || "").split(":")) {
    const p = path.join(dir, "chromium");
    try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* next */ }
  }
  return "/usr/bin/chromium";
}

// A fresh profile each launch (playwright gives every launch its own
// temporary --user-data-dir).
function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// The screen as the page has drawn it: each row's text and attributes, the
// cursor and the program's end, as the headless backend's tool gives them.
function readScreen(page) {
  return page.evaluate(() => {
    if (!window.dozovuGrid) return { text: "", rows: [], attrs: [], width: 0, cursor: "", ended: null };  // loading
    return window.dozovuGrid.read();
  });
}

// The countdown's cells on the top row (its numbers change with the time).
const COUNTDOWN = { from: 4, to: 30 };
function masked(rows, attrs) {
  const r = rows.slice();
  const a = attrs.slice();
  if (r[0] && r[0].includes("Zbyva casu")) {
    const chars = [...r[0]];
    r[0] = chars.slice(0, COUNTDOWN.from).join("") + "#".repeat(COUNTDOWN.to - COUNTDOWN.from) +
        chars.slice(COUNTDOWN.to).join("");
    a[0] = a[0].slice(0, 2 * COUNTDOWN.from) + "##".repeat(COUNTDOWN.to - COUNTDOWN.from) +
        a[0].slice(2 * COUNTDOWN.to);
  }
  return { rows: r, attrs: a };
}

function sameScreen(expected, shown) {
  const e = masked(expected.rows, expected.attrs);
  const s = masked(shown.rows, shown.attrs);
  return expected.width === shown.width && expected.cursor === shown.cursor &&
      expected.ended === shown.ended && JSON.stringify(e) === JSON.stringify(s);
}

// Polls until the page shows `expected` (every cell but the countdown's),
// failing with both screens at the deadline.
async function waitScreen(page, expected, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  let shown;
  for (;;) {
    shown = await readScreen(page);
    if (sameScreen(expected, shown)) return shown;
    if (Date.now() > deadline) break;
    await page.waitForTimeout(25);
  }
  assert.fail(what + ": the page does not show the headless screen\n--- expected (width " +
      expected.width + ", cursor " + expected.cursor + ", ended " + expected.ended + ")\n" +
      expected.rows.join("\n") + "\n" + expected.attrs.join("\n") + "\n--- shown (width " +
      shown.width + ", cursor " + shown.cursor + ", ended " + shown.ended + ")\n" +
      shown.rows.join("\n") + "\n" + shown.attrs.join("\n"));
}

// Polls until `predicate(screen)` holds.
async function waitFor(page, predicate, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  let shown;
  for (;;) {
    shown = await readScreen(page);
    if (predicate(shown)) return shown;
    if (Date.now() > deadline) break;
    await page.waitForTimeout(25);
  }
  assert.fail(what + ": not shown in time\n" + shown.rows.join("\n"));
}

// Polls until `fn(arg)` is true in the page (from node, so that it works
// under the fake clock too).
async function until(page, fn, arg, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > deadline) assert.fail(what + ": not in time");
    await new Promise((r) => setTimeout(r, 25));
  }
}

function rowAt(screen, r, c, text) {
  return [...screen.rows[r - 1]].slice(c - 1, c - 1 + text.length).join("") === text;
}

const KEY_NAMES = { 13: "Enter", 8: "Backspace", 9: "Tab", 27: "Escape", 32: " ",
  328: "ArrowUp", 336: "ArrowDown", 331: "ArrowLeft", 333: "ArrowRight", 327: "Home", 335: "End",
  329: "PageUp", 337: "PageDown", 338: "Insert", 339: "Delete" };

async function sendKeys(page, events) {
  for (const e of events) {
    const name = KEY_NAMES[e] || String.fromCharCode(e);
    await page.keyboard.press(name);
  }
}

// The headless backend's screens for a whole run's script: from the native
// build where it is there, else the same tool built for node.
function headlessScreens(script) {
  const native = process.env.DOZOVU_NATIVE_SCREENS || path.resolve(__dirname, "../../build/tools/dozovu_web_screens");
  if (native && fs.existsSync(native)) {
    return JSON.parse(execFileSync(native, [script], { maxBuffer: 64 << 20 }));
  }
  const wasm = process.env.DOZOVU_WASM_SCREENS;
  if (!wasm) throw new Error("set DOZOVU_NATIVE_SCREENS or DOZOVU_WASM_SCREENS");
  console.log("# headless screens from the wasm build of the tool");
  return JSON.parse(execFileSync(process.execPath, ["--no-experimental-fetch", wasm, script],
      { maxBuffer: 64 << 20 }));
}

function outputDir() {
  const dir = process.env.DOZOVU_WEB_OUT || path.join(os.tmpdir(), "dozovu-web");
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Plays the headless run's steps 0 to `last` (the title, the menu, the
// instructions, item 1's list at 3), each checked against its screen.
async function playSteps(page, run, last) {
  for (let i = 0; i <= last; ++i) {
    await sendKeys(page, run.steps[i].keys);
    await waitScreen(page, run.steps[i], "step " + i);
  }
}

// A fresh page in its own browser context (`options` as for newContext:
// viewport, hasTouch, isMobile, deviceScaleFactor, ...), opened at the site
// (`query` appended, or `url` instead) unless `open` is false. With `clock`
// the browser's fake clock is installed before the page loads. Uncaught
// errors and the policy's violations are kept in `page.errors`.
async function openPage(env, { clock = false, query = "", url = null, open = true, ...options } = {}) {
  const context = await env.browser.newContext({ viewport: { width: 1000, height: 640 }, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  await page.exposeFunction("__violation", (v) => page.errors.push("policy: " + v));
  await page.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violation(e.violatedDirective + " " + e.blockedURI));
  });
  if (clock) await page.clock.install();
  if (open) await page.goto(url || env.server.url + query);
  return page;
}

// Keeps every event the program takes from the page in window.__sent
// (call before the page loads; read with sentEvents).
async function spyEvents(page) {
  await page.addInitScript(() => {
    window.__sent = [];
    let real;
    Object.defineProperty(window, "dozovuPage", {
      configurable: true,
      get() { return real; },
      set(v) {
        const next = v.nextEvent;
        real = Object.freeze({ ...v, nextEvent: () => {
          const e = next();
          if (e >= 0) window.__sent.push(e);
          return e;
        } });
      },
    });
  });
}
const sentEvents = (page) => page.evaluate(() => window.__sent.slice());

// The countdown's seconds on the top row, or null where it is not shown.
function countdownOf(screen) {
  const m = /Zbyva casu: +(\d+) +: +(\d+)/.exec(screen.rows[0]);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

// Stops the fake clock at a moment just ahead, from which runFor moves it.
async function holdClock(page) {
  await page.clock.pauseAt(Date.now() + 1000);
}

// The server (the static one, or what `start` makes) and the browser of one
// test file, started before its tests and stopped after them:
// `env.server.url`, `env.browser`.
function useBrowser(start = serve) {
  const { before, after } = require("node:test");
  const env = {};
  before(async () => {
    env.server = await start();
    env.browser = await launch();
  });
  after(async () => {
    await env.browser.close();
    env.server.close();
  });
  return env;
}

// Closing the page: "asked" when the browser puts the question (which is
// then dismissed, so the page stays), "closed" when it just goes.
function leave(page) {
  return new Promise((resolve) => {
    page.once("dialog", async (d) => {
      await d.dismiss();
      resolve(d.type() === "beforeunload" ? "asked" : "other dialog");
    });
    page.once("close", () => resolve("closed"));
    page.close({ runBeforeUnload: true });
  });
}

module.exports = { SITE, POLICY, COUNTDOWN, serve, launch, useBrowser, openPage, holdClock, spyEvents, sentEvents,
  countdownOf, until, playSteps, readScreen, waitScreen, waitFor, rowAt, sendKeys,
  headlessScreens, sameScreen, outputDir, leave };
