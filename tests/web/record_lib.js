// What the record's browser tests share: the site on 127.0.0.1 with a
// site.json of the test's choosing, a receiver at /collect and a heartbeat
// address at /alive that keep what they get, an embedding page at
// /embed.html, and the steps of the headless run played on the page.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const lib = require("./lib");

// `state.site`: null (no site.json: 404), a string (the file), or a
// function of the request's query giving {status, body}.
// `state.up`: true (2xx), false (503), "silent" (the request is taken and
// never answered) or a status number to answer with.
// `state.requests` keeps every request's method and address, in order.
function serveWithReceiver() {
  const state = { site: null, up: true, bodies: [], posts: [], beats: [], requests: [] };
  const root = path.resolve(lib.SITE);
  const held = new Set();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    state.requests.push(req.method + " " + req.url);
    if (url.pathname === "/collect" || url.pathname === "/alive") {
      let body = "";
      req.setEncoding("utf8");
      req.on("data", (c) => { body += c; });
      req.on("end", () => {
        if (url.pathname === "/alive") {
          state.beats.push({ query: url.search, type: req.headers["content-type"], body });
          res.writeHead(204, { "Access-Control-Allow-Origin": "*" });
          res.end();
          return;
        }
        state.posts.push({ query: url.search, body, up: state.up });
        if (state.up === "silent") { held.add(res); return; }
        if (state.up === false) { res.writeHead(503); res.end(); return; }
        if (typeof state.up === "number") { res.writeHead(state.up, { "Access-Control-Allow-Origin": "*" }); res.end(); return; }
        state.bodies.push(body);
        res.writeHead(204, { "Access-Control-Allow-Origin": "*" });
        res.end();
      });
      return;
    }
    if (url.pathname === "/site.json") {
      const answer = typeof state.site === "function" ? state.site(url.searchParams)
        : state.site === null ? { status: 404, body: "" } : { status: 200, body: state.site };
      res.writeHead(answer.status, { "Content-Type": "application/json" });
      res.end(answer.body);
      return;
    }
    if (url.pathname === "/embed.html") {
      // The frame shows `frame` (a whole address) or the site with this query.
      const src = url.searchParams.get("frame") || "/" + url.search;
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end("<!DOCTYPE html><body><iframe id=f src=\"" + src.replace(/"/g, "&quot;") +
          "\" width=1000 height=640></iframe><script>window.__got=[];addEventListener('message',e=>{" +
          "if(e.source===document.getElementById('f').contentWindow)window.__got.push(e.data)});" +
          "</script></body>");
      return;
    }
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    if (url.pathname.endsWith("/")) file = path.join(file, "index.html");
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      const type = { ".html": "text/html; charset=utf-8", ".js": "text/javascript",
        ".wasm": "application/wasm", ".json": "application/json", ".css": "text/css; charset=utf-8",
        ".svg": "image/svg+xml", ".ttf": "font/ttf" }[path.extname(file)];
      res.writeHead(200, { "Content-Type": type || "application/octet-stream" });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      state.port = server.address().port;
      state.url = "http://127.0.0.1:" + state.port + "/";
      // The requests held open by a silent receiver are let go.
      state.release = () => {
        for (const res of held) res.destroy();
        held.clear();
      };
      state.close = () => {
        state.release();
        server.closeAllConnections();
        server.close();
      };
      resolve(state);
    });
  });
}

const right = lib.headlessScreens("right");

// Plays the headless run's steps `from` to `to`, each checked against its
// screen (step 3 is item 1's list; step n + 3 answers item n); `frame`, when
// given, is where the program runs inside `page`.
async function play(page, from, to, frame = page) {
  for (let i = from; i <= to; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(frame, right.steps[i], "step " + i);
  }
}

// A fresh browser context for `body`, closed whatever happens.
async function inContext(browser, options, body) {
  const context = await browser.newContext(options);
  try {
    await body(context);
  } finally {
    await context.close();
  }
}

// Polls `get` until `done(value)`, failing with `what` at the deadline.
async function until(get, done, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await get();
    if (done(value)) return value;
    assert.ok(Date.now() < deadline, what + ": " + JSON.stringify(value));
    await new Promise((r) => setTimeout(r, 50));
  }
}

function linesOf(text) {
  return text.split("\n").filter((l) => l !== "").map((l) => JSON.parse(l));
}

// Forty minutes on the page's fake clock to the time-out and the rating
// that shows `answered`: the last minute a second at a time, so that a post
// made at the time-out gets its answer before its deadline passes on the
// fake clock (a jump would abort it after the receiver kept its lines).
async function toRating(page, answered, frame = page) {
  await page.clock.runFor(39 * 60 * 1000);
  await until(async () => {
    await page.clock.runFor(1000);
    return (await lib.readScreen(frame)).text.includes("odpovedel(a) : " + answered + " ");
  }, (shown) => shown, "the rating", 60000);
}

// Title, menu, instructions and items 1 and 2 answered right; then, once
// `quiet()` holds (no post left in flight), forty minutes to the rating.
async function twoItemsThenTimeOut(page, quiet = null) {
  await play(page, 0, 5);
  if (quiet) await until(quiet, (q) => q, "the posts before the time-out");
  await toRating(page, 2);
}

// The line that tells what became of the result, once it says something.
async function resultLine(page, pattern, what, step = 0) {
  return until(async () => {
    if (step) await page.clock.runFor(step);
    return page.evaluate(() => {
      const el = document.getElementById("result");
      return el && !el.hidden ? el.textContent : "";
    });
  }, (t) => pattern.test(t), what);
}

// Fills the origin's storage (as another page of the same site could) so
// that no run's record fits in it any more, leaving `room` characters.
async function fillStorage(page, room = 0) {
  return page.evaluate((left) => {
    let chunk = "x".repeat(1 << 20);
    let n = 0;
    while (chunk.length > 0) {
      try {
        localStorage.setItem("other.page." + n++, chunk);
      } catch (e) {
        chunk = chunk.slice(0, Math.floor(chunk.length / 2));
      }
    }
    for (let i = n - 1; i >= 0 && left > 0; --i) {
      const v = localStorage.getItem("other.page." + i);
      if (v === null) continue;
      localStorage.removeItem("other.page." + i);
      left -= v.length;
    }
    return n;
  }, room);
}

module.exports = { serveWithReceiver, right, play, inContext, until, linesOf, toRating, twoItemsThenTimeOut,
  resultLine, fillStorage };
