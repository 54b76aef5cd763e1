// The page against the class server (dozovu --serve) in headless Chromium:
// three candidates' links, one opened, five items answered, the page
// closed; the record then holds that candidate's start line, five item
// lines and an end line "left", each once with its receipt time, and the
// admin's runs.json shows the run with its candidate and state. A link the
// server did not give starts no test. The admin page at 1280x800 and on a
// phone (390x844) with two runs in progress goes to DOZOVU_WEB_OUT.
"use strict";

const assert = require("node:assert");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const lib = require("./lib");

const BUILD = process.env.DOZOVU_NATIVE_BUILD || path.resolve(__dirname, "../../build");
const PROGRAM = path.join(BUILD, "dozovu");

let browser;
let server;  // { child, links: {admin, K-01, ...}, base, record }
const work = fs.mkdtempSync(path.join(os.tmpdir(), "dozovu-serve-web-"));

function startServer() {
  fs.writeFileSync(path.join(work, "class.txt"), "K-01\nK-02\nK-03\n");
  const record = path.join(work, "runs.jsonl");
  const child = spawn(PROGRAM, ["--serve", "0", "--record", record, "--candidates",
    path.join(work, "class.txt"), "--site", lib.SITE], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    child.on("exit", (code) => reject(new Error("the server ended at start: " + code)));
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const lines = out.split("\n").filter((l) => l.includes("\t"));
      if (lines.length < 4) return;
      const links = Object.fromEntries(lines.map((l) => l.split("\t")));
      child.removeAllListeners("exit");
      resolve({ child, links, base: new URL(links.admin).origin + "/", record });
    });
  });
}

before(async () => {
  assert.ok(fs.existsSync(PROGRAM), "no program at " + PROGRAM + " (build the default preset)");
  server = await startServer();
  browser = await lib.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.child.kill("SIGTERM");
  fs.rmSync(work, { recursive: true, force: true });
});

const right = lib.headlessScreens("right");

async function play(page, from, to) {
  for (let i = from; i <= to; ++i) {
    await lib.sendKeys(page, right.steps[i].keys);
    await lib.waitScreen(page, right.steps[i], "step " + i);
  }
}

function recordLines() {
  if (!fs.existsSync(server.record)) return [];
  return fs.readFileSync(server.record, "utf8").split("\n").filter((l) => l !== "")
    .map((l) => JSON.parse(l));
}

async function runs() {
  const response = await fetch(server.base + "admin/runs.json?k=" + new URL(server.links.admin).searchParams.get("k"));
  assert.strictEqual(response.status, 200);
  return (await response.json()).runs;
}

async function until(get, done, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await get();
    if (done(value)) return value;
    assert.ok(Date.now() < deadline, what + ": " + JSON.stringify(value));
    await new Promise((r) => setTimeout(r, 100));
  }
}

test("a candidate's link: five items, the page closed, every line once in the record", async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 640 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.links["K-02"]);
  await play(page, 0, 8);  // title, menu, instructions, items 1 to 5 answered
  const ofK02 = () => {
    const all = recordLines();
    const s = all.find((l) => l.record === "start" && l.candidate === "K-02");
    return s ? all.filter((l) => l.run === s.run) : [];
  };
  const mine = await until(ofK02, (l) => l.filter((x) => x.record === "item").length === 5,
      "K-02's start line and five item lines in the record");
  const start = mine.find((l) => l.record === "start");

  const live = await until(runs, (r) => r.some((x) => x.run === start.run), "the run in runs.json");
  const run = live.find((x) => x.run === start.run);
  assert.strictEqual(run.candidate, "K-02");
  assert.ok(["running", "paused"].includes(run.state), JSON.stringify(run));
  assert.strictEqual(run.answered, 5);

  await page.close();
  let lines = await until(() => recordLines().filter((l) => l.run === start.run),
      (l) => l.some((x) => x.record === "end"), "the end line after the page was closed", 8000)
    .catch(async () => {
      // The page keeps the line in its storage: the next visit on this
      // machine delivers it.
      const again = await context.newPage();
      await again.goto(server.links["K-02"]);
      return until(() => recordLines().filter((l) => l.run === start.run),
          (l) => l.some((x) => x.record === "end"), "the end line at the next visit");
    });
  await context.close();
  lines = recordLines().filter((l) => l.run === start.run);
  const seqs = lines.map((l) => l.seq).sort((a, b) => a - b);
  assert.deepStrictEqual(seqs, [...new Set(seqs)], "each (run, seq) once");
  assert.deepStrictEqual(lines.filter((l) => l.record === "item").map((l) => l.item), [1, 2, 3, 4, 5]);
  const end = lines.find((l) => l.record === "end");
  assert.strictEqual(end.how, "left");
  for (const l of lines) assert.match(l.received, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  const ended = (await runs()).find((x) => x.run === start.run);
  assert.strictEqual(ended.state, "ended");
  assert.strictEqual(ended.how, "left");
  assert.deepStrictEqual(errors, []);
});

test("a link the server did not give starts no test", async () => {
  const before = fs.existsSync(server.record) ? fs.readFileSync(server.record, "utf8") : "";
  const context = await browser.newContext({ viewport: { width: 1000, height: 640 } });
  const page = await context.newPage();
  await page.goto(server.base + "?t=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  await page.waitForFunction(() => {
    const m = document.getElementById("message");
    return m && !m.hidden && m.textContent.length > 0;
  }, null, { timeout: 15000 });
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await context.close();
  assert.strictEqual(fs.existsSync(server.record) ? fs.readFileSync(server.record, "utf8") : "", before);
});

test("the admin page with two runs in progress, on a desktop and on a phone", async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 640 } });
  const first = await context.newPage();
  await first.goto(server.links["K-01"]);
  await play(first, 0, 5);
  const second = await (await browser.newContext({ viewport: { width: 1000, height: 640 } })).newPage();
  await second.goto(server.links["K-03"]);
  await play(second, 0, 7);
  // Both pages' heartbeats (every 15 s) give the time left.
  await until(runs, (r) => ["K-01", "K-03"].every((c) => r.some((x) => x.candidate === c &&
      x.state !== "ended" && x.answered >= 2 && x.secondsLeft !== null)), "two runs in progress",
  40000);
  const out = process.env.DOZOVU_WEB_OUT || os.tmpdir();
  for (const [name, viewport, mobile] of [["admin-desktop", { width: 1280, height: 800 }, false],
    ["admin-phone", { width: 390, height: 844 }, true]]) {
    const admin = await (await browser.newContext({ viewport, isMobile: mobile, hasTouch: mobile,
      deviceScaleFactor: mobile ? 2 : 1 })).newPage();
    const violations = [];
    admin.on("console", (m) => { if (/Content Security Policy/i.test(m.text())) violations.push(m.text()); });
    await admin.goto(server.links.admin);
    await admin.waitForFunction(() => document.querySelectorAll("#runs tbody tr").length >= 3, null,
      { timeout: 15000 });
    const text = await admin.locator("#runs").innerText();
    assert.match(text, /K-01/);
    assert.match(text, /K-03/);
    assert.match(text, /pracuje|pauza/);
    assert.match(text, /\b[0-9]+:[0-5][0-9]\b/, "the time left");
    assert.deepStrictEqual(violations, []);
    fs.mkdirSync(out, { recursive: true });
    await admin.screenshot({ path: path.join(out, name + ".png"), fullPage: true });
    await admin.context().close();
  }
  await context.close();
  await second.context().close();
});
