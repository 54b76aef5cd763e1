// The browser edition's costs, beside a two-trial jsPsych page (the
// lightest test page there is, bench/web/peer/) measured the same way in the
// same run: what a visit transfers (the files the browser asks for, gzip
// level 9) and the time from navigation to the first screen in headless
// Chromium (20 fresh pages of each, taken in turns); then the CPU all the
// browser's processes take while the page waits at the start menu and at
// item 11 (an answer field, the countdown running), beside a minimal page
// with a one-second clock (clock.html) measured the same way in the same
// run, with the page's main-thread time and the animation frames it asks
// for.
//
//   (cd bench/web/peer && npm ci)
//   node bench/web/site_bench.js [seconds]   (site: build-web/site or $DOZOVU_SITE)
//
// Uses the browser tests' helpers (tests/web/lib.js and its playwright-core).
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const lib = require("../../tests/web/lib");

const seconds = Number(process.argv[2] || 20);
const PEER = path.join(__dirname, "peer");
const LOADS = 20;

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

// The first screen, in performance.now() since navigation start: when it is
// in the document (the site: drawn on the grid's canvas), when, besides, the
// fonts it is shown in are loaded, and the start of the frame that paints
// it then.
async function firstScreen(browser, url, site) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 640 } });
  const page = await context.newPage();
  const asked = [];
  page.on("request", (r) => asked.push(r.url()));
  await page.addInitScript((isSite) => {
    const marks = (window.__marks = {});
    const shown = () => {
      if (marks.content === undefined || marks.shown !== undefined || document.fonts.status !== "loaded") return;
      marks.shown = performance.now();
      // The frame that paints it; then the marks go to the benchmark (a
      // binding, so that nothing polls the page meanwhile).
      requestAnimationFrame(() => {
        marks.frame = performance.now();
        window.__firstScreen(JSON.stringify(marks));
      });
    };
    document.fonts.addEventListener("loadingdone", shown);
    const seen = () => {
      if (marks.content !== undefined) return;
      marks.content = performance.now();
      shown();
    };
    if (isSite) {
      // The title's last row (the credit) drawn.
      let real;
      Object.defineProperty(window, "dozovuPage", {
        configurable: true,
        get() { return real; },
        set(v) {
          real = Object.freeze({ ...v, present: (...args) => {
            v.present(...args);
            const rows = window.dozovuGrid.read().rows;
            if (rows[24] && rows[24].includes("DO-ZOVU")) seen();
          } });
        },
      });
    } else {
      // The first trial's text in the document.
      new MutationObserver((_, obs) => {
        if (document.getElementById("jspsych-html-keyboard-response-stimulus")) { seen(); obs.disconnect(); }
      }).observe(document, { subtree: true, childList: true });
    }
  }, site);
  let report;
  const reported = new Promise((resolve) => { report = resolve; });
  await page.exposeFunction("__firstScreen", (marks) => report(marks));
  await page.goto(url, { waitUntil: "commit" });
  const marks = JSON.parse(await reported);
  await context.close();
  return { ...marks, asked };
}

// The gzip bytes of the files a visit asked for, from the folder served.
function transferred(dir, base, urls) {
  let total = 0;
  const files = [];
  for (const url of new Set(urls)) {
    if (!url.startsWith(base)) continue;
    const name = decodeURIComponent(new URL(url).pathname).replace(/^\//, "") || "index.html";
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    if (!fs.existsSync(file)) continue;
    const gz = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    files.push(name + " " + gz);
    total += gz;
  }
  return { total, files };
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) => "median " + median(xs).toFixed(1) + " ms (min " + Math.min(...xs).toFixed(1) + ", max " +
    Math.max(...xs).toFixed(1) + ")";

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
  console.log("site: " + total + " bytes, gzip " + gz);
  if (!fs.existsSync(path.join(PEER, "node_modules", "jspsych"))) {
    throw new Error("the peer page needs jsPsych: run `npm ci` in bench/web/peer first");
  }

  const server = await lib.serve();
  const peerServer = await lib.serve(PEER);
  const browser = await lib.launch();
  const site = { content: [], shown: [], frame: [] };
  const peer = { content: [], shown: [], frame: [] };
  let siteAsked = [];
  let peerAsked = [];
  for (let i = 0; i < LOADS; ++i) {
    const a = await firstScreen(browser, server.url, true);
    const b = await firstScreen(browser, peerServer.url, false);
    for (const k of Object.keys(site)) {
      site[k].push(a[k]);
      peer[k].push(b[k]);
    }
    siteAsked = a.asked;
    peerAsked = b.asked;
  }
  const siteBytes = transferred(lib.SITE, server.url, siteAsked);
  const peerBytes = transferred(PEER, peerServer.url, peerAsked);
  console.log("a visit to the site transfers (gzip): " + siteBytes.total + " bytes: " + siteBytes.files.join(", "));
  console.log("a visit to the jsPsych page transfers (gzip): " + peerBytes.total + " bytes: " +
      peerBytes.files.join(", "));
  console.log("transfer, site over jsPsych page: " + (siteBytes.total / peerBytes.total).toFixed(2));
  for (const [k, what] of [["content", "in the document"], ["shown", "with its fonts loaded"],
    ["frame", "the frame that paints it"]]) {
    console.log("first screen, " + what + ": site " + range(site[k]) + ", jsPsych page " + range(peer[k]) +
        "; site over jsPsych page " + (median(site[k]) / median(peer[k])).toFixed(2));
  }
  console.log("(" + LOADS + " fresh pages each, in turns, performance.now() from navigation start)");
  peerServer.close();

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
