// Draws the 80x25 screen model (or the 40-column one at double width) as a
// grid of text: one element a row, one span a run of one attribute. A row
// whose runs keep their places changes only the text of the runs that
// changed, so a countdown tick touches one text node. The cursor and the
// blinking attribute blink for a few seconds after each change, then stand
// still (and never under prefers-reduced-motion).
"use strict";

(function () {
  const site = window.dozovuSite;
  let screenEl;
  let cursorEl;
  const rows = [];    // the row elements
  const drawn = [];   // per row: {width, attrs: string, runs: [{start, end, attr, span}]}
  let glyphs = null;  // byte -> character
  site.byteOf = new Map();  // character -> byte

  let shown = null;   // the cells last drawn
  let shownWidth = 0;
  site.cursor = null; // {row, column, wide} while visible

  site.setGlyphs = function (table) {
    glyphs = [];
    for (let b = 0; b < 256; ++b) {
      const ch = String.fromCodePoint(table[b]);
      glyphs.push(ch);
      if (b !== 0 && !site.byteOf.has(ch)) site.byteOf.set(ch, b);
    }
  };

  function hex(byte) { return (byte < 16 ? "0" : "") + byte.toString(16); }

  function cellClass(attr) {
    if (site.mono) return ((attr >> 4) & 7) !== 0 ? "m1" : "m0";
    return "f" + (attr & 15) + " b" + ((attr >> 4) & 7) + (attr & 0x80 ? " k" : "");
  }

  // The line-drawing bytes. A run breaks where a row passes between them and
  // other glyphs too, so that a text among the lines (the countdown in the
  // top frame) is a span of its own and a tick repaints only that span.
  const isLine = (b) => b >= 176 && b <= 223;

  function drawRow(r, cells, width) {
    const base = r * 160;
    const runs = [];
    let attrs = "";
    let shape = "";
    const texts = [];
    let text = "";
    let lastAttr = -1;
    let lastLine = false;
    for (let c = 0; c < width; ++c) {
      const ch = cells[base + 2 * c];
      const attr = cells[base + 2 * c + 1];
      const line = isLine(ch);
      attrs += hex(attr);
      shape += line ? "|" : ".";
      if (c === 0 || attr !== lastAttr || line !== lastLine) {
        if (c > 0) texts.push(text);
        text = "";
        runs.push({ start: c, attr });
        lastAttr = attr;
        lastLine = line;
      }
      text += glyphs[ch];
    }
    texts.push(text);
    shape += attrs;
    const row = rows[r];
    const old = drawn[r];
    let blinking = false;
    if (old && old.width === width && old.shape === shape) {
      // Same runs: only their text.
      old.runs.forEach((run, i) => {
        const node = run.span.firstChild;
        if (node.data !== texts[i]) node.data = texts[i];
        if (run.attr & 0x80) blinking = true;
      });
      return blinking;
    }
    const spans = runs.map((run, i) => {
      const s = document.createElement("span");
      s.className = cellClass(run.attr);
      s.textContent = texts[i];
      run.span = s;
      if (run.attr & 0x80) blinking = true;
      return s;
    });
    row.replaceChildren(...spans);
    const cls = width === 40 ? "row wide" : "row";
    if (row.className !== cls) row.className = cls;
    if (row.dataset.attr !== attrs) row.dataset.attr = attrs;
    drawn[r] = { width, shape, runs };
    return blinking;
  }

  site.present = function (cells, width, row, column, visible) {
    if (width !== shownWidth || !shown) {
      shown = new Uint8Array(cells.length);
      shown.fill(0xFF);  // no cell equals this, so every row is drawn
      shownWidth = width;
    }
    let blinkingDrawn = false;
    for (let r = 0; r < 25; ++r) {
      const a = r * 160;
      const b = a + width * 2;
      let same = true;
      for (let i = a; i < b; ++i) {
        if (cells[i] !== shown[i]) { same = false; break; }
      }
      if (!same) {
        if (drawRow(r, cells, width)) blinkingDrawn = true;
        shown.set(cells.subarray(a, b), a);
      }
    }
    if (screenEl.dataset.width !== String(width)) screenEl.dataset.width = String(width);
    const next = visible ? { row, column, wide: width === 40 } : null;
    const cur = site.cursor;
    const moved = !cur !== !next ||
        (next && (next.row !== cur.row || next.column !== cur.column || next.wide !== cur.wide));
    site.cursor = next;
    if (moved) {
      screenEl.dataset.cursor = next ? row + "," + column : "";
      site.placeCursor();
      site.cursorMoved();
    }
    if (moved || blinkingDrawn) restartBlink();
  };

  // The cursor's box, from the cell size fit.js chose.
  site.placeCursor = function () {
    const c = site.cursor;
    if (!c || site.ended) {
      cursorEl.classList.remove("on");
      return;
    }
    const g = site.geometry;
    if (g) {
      const step = c.wide ? 2 : 1;
      cursorEl.style.left = (c.column - 1) * step * g.cell + "px";
      cursorEl.style.width = step * g.cell + "px";
      cursorEl.style.top = c.row * g.row - g.cursorLift + "px";
      cursorEl.style.height = g.cursorHeight + "px";
    }
    cursorEl.classList.add("on");
  };

  // The blink: one timer, only while the cursor shows or text blinks, for a
  // few seconds after each change (WCAG 2.2.2 asks no more of blinking that
  // stops within five), then everything stands lit.
  const HALF = 500;
  const BLINKS = 10;  // half periods: five seconds
  let blinkTimer = 0;
  let halves = 0;
  const reduced = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
  function setDark(dark) {
    cursorEl.classList.toggle("dark", dark);
    screenEl.classList.toggle("dark", dark);
  }
  function stopBlink() {
    clearInterval(blinkTimer);
    blinkTimer = 0;
    setDark(false);
  }
  function restartBlink() {
    stopBlink();
    if (reduced && reduced.matches) return;
    if (!site.cursor && !screenEl.querySelector(".k")) return;
    halves = 0;
    blinkTimer = setInterval(() => {
      ++halves;
      if (halves >= BLINKS) { stopBlink(); return; }
      setDark(halves % 2 === 1);
    }, HALF);
  }
  site.blinking = () => blinkTimer !== 0;

  site.stopDrawing = function () {
    stopBlink();
    cursorEl.classList.remove("on");
  };

  site.initGrid = function () {
    screenEl = document.getElementById("screen");
    cursorEl = document.getElementById("cursor");
    for (let r = 0; r < 25; ++r) {
      const row = document.createElement("div");
      row.className = "row";
      row.style.setProperty("--i", String(r));  // its place: r rows down
      screenEl.appendChild(row);
      rows.push(row);
    }
    if (reduced && reduced.addEventListener) reduced.addEventListener("change", restartBlink);
  };
})();
