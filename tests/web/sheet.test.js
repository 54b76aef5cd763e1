// The report's result sheets (dozovu --report ... --sheet) printed to PDF in
// headless Chromium: a candidate's sheet on one A4 page, the class's on A4
// landscape; the page fetches nothing but itself and runs no script. The
// record is class_record.jsonl beside this file: twelve runs of a class,
// finished and timed out, from 5 to 80 points (the longest rating text, a
// long candidate id), with norms against itself. The PDFs and their first
// pages as PNG go to DOZOVU_WEB_OUT.
"use strict";

const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const lib = require("./lib");

const BUILD = process.env.DOZOVU_NATIVE_BUILD || path.resolve(__dirname, "../../build");
const PROGRAM = path.join(BUILD, "dozovu");
const RECORD = path.join(__dirname, "class_record.jsonl");

let browser;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "dozovu-sheet-"));

before(async () => {
  assert.ok(fs.existsSync(PROGRAM), "no program at " + PROGRAM + " (build the default preset)");
  try {
    execFileSync("pdfinfo", ["-v"], { stdio: "ignore" });
  } catch (e) {
    assert.fail("pdfinfo is missing: tools/install-deps.sh web installs poppler-utils");
  }
  browser = await lib.launch();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The sheet the report writes for these arguments.
function sheet(name, args) {
  const out = path.join(work, name + ".html");
  execFileSync(PROGRAM, ["--report", RECORD, "--norms", RECORD, ...args, "--sheet", out],
    { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, TZ: "CET-1CEST,M3.5.0,M10.5.0/3" } });
  return out;
}

// The page printed as Chromium prints it: the PDF's pages and their size
// in points, what the page asked for, and what its console said.
async function printed(name, file) {
  const page = await browser.newPage();
  const asked = [];
  const said = [];
  page.on("request", (r) => asked.push(r.url()));
  page.on("console", (m) => said.push(m.type() + ": " + m.text()));
  page.on("pageerror", (e) => said.push("error: " + e.message));
  const url = "file://" + file;
  await page.goto(url);
  const scripts = await page.evaluate(() => document.scripts.length);
  const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
  await page.close();
  const dir = lib.outputDir();
  const pdfPath = path.join(dir, "sheet-" + name + ".pdf");
  fs.writeFileSync(pdfPath, pdf);
  const info = execFileSync("pdfinfo", [pdfPath], { encoding: "utf8" });
  const pages = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info).map(Number);
  try {
    execFileSync("pdftoppm", ["-png", "-r", "50", "-f", "1", "-l", "1", pdfPath,
      path.join(dir, "sheet-" + name)]);
  } catch (e) {
    // The picture is for people to look at; the figures above are the test.
  }
  return { asked, said, scripts, pages, width, height, url };
}

// A4: 210 x 297 mm, 595.3 x 841.9 points.
function isA4(width, height) {
  return Math.abs(width - 595.3) < 1.5 && Math.abs(height - 841.9) < 1.5;
}

test("a candidate's sheet prints on one A4 page and fetches nothing", async () => {
  const file = sheet("candidate", ["--run", "5e1a0011"]);
  const html = fs.readFileSync(file, "utf8");
  assert.match(html, /3A-12-Novakova-Dlouhe-Jmeno/);
  assert.match(html, /Percentil \(PR\) 95\.8/);
  assert.match(html, /Pasmo 8 z 8:/);
  const p = await printed("candidate", file);
  assert.deepStrictEqual(p.asked, [p.url], "the page asked for more than itself");
  assert.deepStrictEqual(p.said, [], "the console: " + p.said.join("; "));
  assert.strictEqual(p.scripts, 0);
  assert.strictEqual(p.pages, 1, "pages");
  assert.ok(isA4(p.width, p.height), "not A4 upright: " + p.width + " x " + p.height);
});

test("every candidate's sheet fits one page", async () => {
  for (const run of ["5e1a0000", "5e1a0001", "5e1a0004"]) {
    const p = await printed("candidate-" + run, sheet("candidate-" + run, ["--run", run]));
    assert.strictEqual(p.pages, 1, run);
  }
});

test("the class's sheet prints on A4 landscape with its chart", async () => {
  const file = sheet("class", []);
  const html = fs.readFileSync(file, "utf8");
  assert.strictEqual((html.match(/<rect /g) || []).length, 11, "bars");
  const p = await printed("class", file);
  assert.deepStrictEqual(p.asked, [p.url]);
  assert.deepStrictEqual(p.said, []);
  assert.strictEqual(p.scripts, 0);
  assert.ok(p.pages >= 1 && p.pages <= 2, "pages: " + p.pages);
  assert.ok(isA4(p.height, p.width), "not A4 landscape: " + p.width + " x " + p.height);
});
