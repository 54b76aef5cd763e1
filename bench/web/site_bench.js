// The browser edition's costs: the site's transferred size (gzip), the time
// from navigation to the whole title screen in headless Chromium, and the
// CPU all the browser's processes take while the page waits at the start
// menu and at item 11 (an answer field, the countdown running), beside a
// minimal page with a one-second clock (clock.html) measured the same way in
// the same run, with the page's main-thread time and the animation frames
// it asks for.
//
//   node bench/web/site_bench.js [seconds]   (site: build-web/site or $DOZOVU_SITE)
//
// Uses the browser tests' helpers (tests/web/lib.js and its playwright-core).
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const lib = require("../../tests/web/lib");

const seconds = Number(process.argv[2] || 20);

function siteSizes(dir) {
  const rows = [];
  const walk = (d) => {
    for (const name of fs.readdirSync(d)) {
      const p = path.join(d, name);
      if (fs.statSync(p).isDirectory()) { walk(p); continue; }
      const data = fs.readFileSync(p);
      rows.push({ file: path.relative(dir, p), bytes: data.length,
        gzip: zlib.gzipSync(data, { level: 9 }).length });
    }
  };
  walk(dir);
  return rows;
}

// CPU (user + system) of the browser and all its child processes, in seconds.
function treeCpu(rootPid) {
  const stats = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const s = fs.readFileSync("/proc/" + name + "/stat", "utf8");
      const f = s.slice(s.lastIndexOf(")") + 2).split(" ");
      stats.set(Number(name), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
    } catch (e) { /* gone */ }
  }
  let total = 0;
  const inTree = (pid) => {
    for (let p = pid, n = 0; p > 1 && n < 64; p = stats.get(p)?.ppid ?? 0, ++n) if (p === rootPid) return true;
    return false;
  };
  for (const [pid, s] of stats) if (inTree(pid)) total += s.ticks;
  return total / 100;  // USER_HZ
}

// Past a page's start: the browser's own work after a load (the wasm's
// optimizing compile in the background among it) is not the page idling.
const SETTLE = 10;
const settle = () => new Promise((r) => setTimeout(r, SETTLE * 1000));

async function idle(page, client, browserPid, what) {
  await page.evaluate(() => { window.__frames = 0; });
  const m0 = await client.send("Performance.getMetrics");
  const c0 = treeCpu(browserPid);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const wall = (Date.now() - t0) / 1000;
  const c1 = treeCpu(browserPid);
  const m1 = await client.send("Performance.getMetrics");
  const frames = await page.evaluate(() => window.__frames || 0);
  const metric = (m, name) => m.metrics.find((x) => x.name === name).value;
  const task = metric(m1, "TaskDuration") - metric(m0, "TaskDuration");
  const script = metric(m1, "ScriptDuration") - metric(m0, "ScriptDuration");
  console.log(what + ": renderer main thread " + (100 * task / wall).toFixed(3) + " % (script " +
      (100 * script / wall).toFixed(3) + " %), all browser processes " + (100 * (c1 - c0) / wall).toFixed(2) +
      " % of a core, animation frames requested " + frames + " in " + wall.toFixed(1) + " s");
  return (c1 - c0) / wall;
}

(async () => {
  const rows = siteSizes(lib.SITE);
  let total = 0;
  let gz = 0;
  for (const r of rows) {
    console.log(r.file.padEnd(32) + String(r.bytes).padStart(9) + " bytes, gzip " + String(r.gzip).padStart(8));
    total += r.bytes;
    gz += r.gzip;
  }
  const page0 = rows.filter((r) => !r.file.startsWith("fonts/")).reduce((a, r) => a + r.gzip, 0);
  console.log("site: " + total + " bytes, gzip " + gz + "; what a visit loads (all but fonts/): gzip " + page0);

  const server = await lib.serve();
  const browser = await lib.launch();
  const times = [];
  for (let i = 0; i < 10; ++i) {
    const page = await browser.newPage({ viewport: { width: 1000, height: 640 } });
    await page.addInitScript(() => {
      // The moment the title's last row (the credit) is drawn.
      new MutationObserver((_, obs) => {
        const rows = document.querySelectorAll("#screen .row");
        if (rows.length === 25 && rows[24].textContent.includes("DO-ZOVU")) {
          window.__title = performance.now();
          obs.disconnect();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.__title !== undefined);
    times.push(await page.evaluate(() => window.__title));
    await page.close();
  }
  times.sort((a, b) => a - b);
  console.log("navigation to the whole title screen: median " + times[5].toFixed(1) + " ms, min " +
      times[0].toFixed(1) + ", max " + times[9].toFixed(1) + " (10 loads, performance.now() from navigation start)");

  // The floor: a minimal page with a one-second clock, before and after.
  const benchServer = await lib.serve(__dirname);
  const browserPid = findBrowserPid();
  const clockCpu = async (what) => {
    const page = await browser.newPage();
    const client = await page.context().newCDPSession(page);
    await client.send("Performance.enable");
    await page.goto(benchServer.url + "clock.html");
    await settle();
    const r = await idle(page, client, browserPid, what);
    await page.close();
    return r;
  };
  const floor1 = await clockCpu("minimal page with a one-second clock");

  const page = await browser.newPage({ viewport: { width: 1000, height: 640 } });
  await page.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.__frames = 0;
    window.requestAnimationFrame = (cb) => { ++window.__frames; return raf(cb); };
  });
  const client = await page.context().newCDPSession(page);
  await client.send("Performance.enable");
  await page.goto(server.url);
  const run = lib.headlessScreens("right");
  await lib.playSteps(page, run, 1);
  await settle();
  const menu = await idle(page, client, browserPid, "start menu");
  for (let i = 2; i <= 13; ++i) {
    await lib.sendKeys(page, run.steps[i].keys);
    await lib.waitScreen(page, run.steps[i], "step " + i);
  }
  // The answer box has the focus, as the program's word on the field puts it
  // (given here where the program does not say it yet).
  await page.evaluate(() => {
    if (document.activeElement.id !== "sr-answer") dozovuPage.observe(JSON.stringify({ type: "field", text: "" }));
  });
  await settle();  // and past the cursor's five seconds of blinking
  const item = await idle(page, client, browserPid, "item 11, answer field, countdown running");
  await page.close();
  const floor2 = await clockCpu("minimal page with a one-second clock, again");
  const floor = (floor1 + floor2) / 2;
  console.log("all browser processes, over the clock page's " + (100 * floor).toFixed(2) + " %: start menu " +
      (menu / floor).toFixed(2) + " times, item 11 " + (item / floor).toFixed(2) + " times (target: within 2)");
  await browser.close();
  server.close();
  benchServer.close();
})();

function findBrowserPid() {
  // The chromium started last by this process.
  let best = 0;
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const s = fs.readFileSync("/proc/" + name + "/stat", "utf8");
      const ppid = Number(s.slice(s.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === process.pid && Number(name) > best) best = Number(name);
    } catch (e) { /* gone */ }
  }
  return best;
}
