// Draws the 80x25 screen model (or the 40-column one at double width) on a
// canvas: each cell a rectangle of whole device pixels (fit.js chooses
// them), its background filled edge to edge, so that no seam opens between
// rows or cells at any pixel ratio; the glyphs from the bundled font, the
// line-drawing ones as rectangles (lines.js). Only the cells that changed
// are drawn again, so a countdown tick repaints its few cells. The cursor
// is an element over the canvas; it and the blinking attribute blink for a
// few seconds after each change, then stand still (and never under
// prefers-reduced-motion). In forced colours (a high-contrast theme) the
// grid takes the system's colours, the list's highlighted entry those of a
// selection.
"use strict";

window.dozovuGrid = (function () {
  const PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"];
  // The font's vertical metrics (hhea ascent and descent over its em):
  // glyphs stand centred in their row.
  const ASCENT = 1901 / 2048;
  const DESCENT = 483 / 2048;
  const STROKE = 172 / 1233;  // a box line's stroke, of the cell's width

  let canvas, ctx, cursorEl, ringEl;
  let mono = false;
  let glyphs = null;         // byte -> character
  const byteOf = new Map();  // character -> byte
  const model = new Uint8Array(25 * 160);  // the cells last presented
  let modelWidth = 80;
  let drawnCells = null;     // what the canvas shows, per cell; null: nothing
  let drawnWidth = 0;
  let geometry = null;
  let cursor = null;         // {row, column, wide} while visible
  let list = null;           // the open list: {left, top, width, count}
  let ended = false;
  let presented = false;     // the program has shown a screen
  let darkPhase = false;     // blinking cells and the cursor dark
  let forced = null;         // the system's colours in forced colours, or null
  let ringAroundList = false;  // where the focus ring goes: around the list, or the grid

  function setGlyphs(table) {
    glyphs = [];
    for (let b = 0; b < 256; ++b) {
      const ch = String.fromCodePoint(table[b]);
      glyphs.push(ch);
      if (b !== 0 && !byteOf.has(ch)) byteOf.set(ch, b);
    }
  }

  // The system's colour named `name` (Canvas, Highlight, ...), as rgb().
  function systemColour(name) {
    const probe = document.createElement("span");
    probe.style.color = name;
    document.body.appendChild(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }

  // A colour with its alpha (a theme may give the selection one) laid over
  // `under`, as the canvas, opaque, shows it.
  function over(colour, under) {
    const parts = (c) => (c.match(/[\d.]+/g) || []).map(Number);
    const [r, g, b, a = 1] = parts(colour);
    const [r0, g0, b0] = parts(under);
    if (a >= 1 || r0 === undefined) return colour;
    const mix = (top, bottom) => Math.round(a * top + (1 - a) * bottom);
    return "rgb(" + mix(r, r0) + ", " + mix(g, g0) + ", " + mix(b, b0) + ")";
  }

  function readForced() {
    if (!matchMedia("(forced-colors: active)").matches) {
      forced = null;
      return;
    }
    const bg = over(systemColour("Canvas"), "rgb(255, 255, 255)");
    forced = { bg, fg: over(systemColour("CanvasText"), bg), selBg: over(systemColour("Highlight"), bg),
      selFg: over(systemColour("HighlightText"), bg) };
  }

  // The list's highlighted entry: inside its box, cells whose background
  // differs from the box's (as the list draws it).
  function selected(r, c) {
    if (!list || modelWidth !== 80) return false;
    const row = r + 1;
    const col = c + 1;
    if (row < list.top || row >= list.top + list.count || col < list.left || col >= list.left + list.width) {
      return false;
    }
    const frame = model[(list.top - 2) * 160 + 2 * (list.left - 2) + 1];
    return ((model[r * 160 + 2 * c + 1] ^ frame) & 0x70) !== 0;
  }

  // [foreground, background] of the cell at row r, column c (0-based).
  function colours(r, c, attr) {
    if (forced) return selected(r, c) ? [forced.selFg, forced.selBg] : [forced.fg, forced.bg];
    if (mono) return ((attr >> 4) & 7) !== 0 ? [PALETTE[0], PALETTE[7]] : [PALETTE[7], PALETTE[0]];
    return [PALETTE[attr & 15], PALETTE[(attr >> 4) & 7]];
  }

  // Draws cells c0 to c1 of row r, within their rectangle (a neighbour's
  // glyph that reaches into it is drawn again there).
  function drawCells(r, c0, c1) {
    const g = geometry;
    const width = modelWidth;
    const step = width === 40 ? 2 : 1;
    const cw = g.cell * step;
    const y = r * g.row;
    const base = r * 160;
    ctx.save();
    ctx.beginPath();
    ctx.rect(c0 * cw, y, (c1 - c0 + 1) * cw, g.row);
    ctx.clip();
    for (let c = c0; c <= c1;) {
      const bg = colours(r, c, model[base + 2 * c + 1])[1];
      let end = c + 1;
      while (end <= c1 && colours(r, end, model[base + 2 * end + 1])[1] === bg) ++end;
      ctx.fillStyle = bg;
      ctx.fillRect(c * cw, y, (end - c) * cw, g.row);
      c = end;
    }
    ctx.font = g.font;
    const baseline = y + Math.round((g.row - (ASCENT + DESCENT) * g.size) / 2 + ASCENT * g.size);
    for (let c = Math.max(0, c0 - 1); c <= Math.min(width - 1, c1 + 1); ++c) {
      const ch = model[base + 2 * c];
      const attr = model[base + 2 * c + 1];
      if (ch === 0 || ch === 32 || ch === 255 || (darkPhase && (attr & 0x80) && !mono)) continue;
      ctx.fillStyle = colours(r, c, attr)[0];
      if (dozovuLines.draw(ctx, ch, c * cw, y, cw, g.row, g.stroke)) continue;
      if (step === 2) {
        ctx.setTransform(2, 0, 0, 1, 0, 0);
        ctx.fillText(glyphs[ch], c * g.cell, baseline);
        ctx.setTransform(1, 0, 0, 1, 0, 0);
      } else {
        ctx.fillText(glyphs[ch], c * cw, baseline);
      }
    }
    ctx.restore();
  }

  // Draws what changed since the last drawing (everything after a new
  // layout); true when a blinking cell was drawn.
  function draw() {
    if (!geometry || !glyphs) return false;
    const cells = modelWidth * 2;
    if (!drawnCells || drawnWidth !== modelWidth) {
      ctx.fillStyle = forced ? forced.bg : PALETTE[0];
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      drawnCells = new Int16Array(25 * 160).fill(-1);  // no cell equals this: every one is drawn
      drawnWidth = modelWidth;
    }
    let blinking = false;
    for (let r = 0; r < 25; ++r) {
      const base = r * 160;
      let first = -1;
      let last = -1;
      for (let i = 0; i < cells; i += 2) {
        if (model[base + i] !== drawnCells[base + i] || model[base + i + 1] !== drawnCells[base + i + 1]) {
          if (first < 0) first = i / 2;
          last = i / 2;
        }
      }
      if (first < 0) continue;
      for (let i = 1; i < cells && !blinking; i += 2) if (model[base + i] & 0x80) blinking = true;
      drawCells(r, first, last);
      for (let i = 2 * first; i <= 2 * last + 1; ++i) drawnCells[base + i] = model[base + i];
    }
    return blinking;
  }

  function redrawAll() {
    drawnCells = null;
    draw();
  }

  function present(cells, width, row, column, visible) {
    model.set(cells.subarray(0, model.length));
    const resized = width !== modelWidth;
    modelWidth = width;
    presented = true;
    if (resized) placeRing(ringAroundList);
    const blinking = draw();
    const next = visible ? { row, column, wide: width === 40 } : null;
    const moved = !cursor !== !next ||
        (next && (next.row !== cursor.row || next.column !== cursor.column || next.wide !== cursor.wide));
    cursor = next;
    if (moved || resized) {
      placeCursor();
      dozovuInput.cursorMoved();
    }
    if (moved || blinking) restartBlink();
  }

  // A rectangle of cells (1-based, inclusive) in CSS pixels within the
  // display: where the cursor, the focus ring and a tap find them.
  function boxOf(top, left, bottom, right) {
    const g = geometry;
    const cw = g.cell * (modelWidth === 40 ? 2 : 1);
    return { left: (left - 1) * cw / g.scale, top: (top - 1) * g.row / g.scale,
      width: (right - left + 1) * cw / g.scale, height: (bottom - top + 1) * g.row / g.scale };
  }

  function placeCursor() {
    if (!cursor || ended || !geometry) {
      cursorEl.classList.remove("on");
      return;
    }
    const g = geometry;
    const box = boxOf(cursor.row, cursor.column, cursor.row, cursor.column);
    // An underline just below the baseline, of whole device pixels.
    const baseline = Math.round((g.row - (ASCENT + DESCENT) * g.size) / 2 + ASCENT * g.size);
    const top = (cursor.row - 1) * g.row + baseline - Math.round(0.06 * g.size);
    cursorEl.style.left = box.left + "px";
    cursorEl.style.width = box.width + "px";
    cursorEl.style.top = top / g.scale + "px";
    cursorEl.style.height = Math.max(1, Math.round(0.18 * g.size)) / g.scale + "px";
    cursorEl.classList.add("on");
  }

  // The ring around the list's frame while the keyboard's focus is on the
  // mirror's listbox, around the grid otherwise (style.css shows it), on
  // the outer edge of those cells.
  function placeRing(aroundList) {
    ringAroundList = aroundList;
    if (!geometry) return;
    const box = aroundList && list
      ? boxOf(list.top - 1, list.left - 1, list.top + list.count, list.left + list.width)
      : boxOf(1, 1, 25, modelWidth);
    ringEl.style.left = box.left + "px";
    ringEl.style.top = box.top + "px";
    ringEl.style.width = box.width + "px";
    ringEl.style.height = box.height + "px";
  }

  // The cell under a point of the viewport, 1-based, or null.
  function cellAt(clientX, clientY) {
    if (!geometry || ended) return null;
    const rect = canvas.getBoundingClientRect();
    const g = geometry;
    const x = (clientX - rect.left) * canvas.width / rect.width;
    const y = (clientY - rect.top) * canvas.height / rect.height;
    const column = Math.floor(x / (g.cell * (modelWidth === 40 ? 2 : 1))) + 1;
    const row = Math.floor(y / g.row) + 1;
    if (row < 1 || row > 25 || column < 1 || column > modelWidth) return null;
    return { row, column };
  }

  // The blink: one timer, only while the cursor shows or text blinks, for a
  // few seconds after each change (WCAG 2.2.2 asks no more of blinking that
  // stops within five), then everything stands lit.
  const HALF = 500;
  const BLINKS = 10;  // half periods: five seconds
  let blinkTimer = 0;
  let halves = 0;
  const reduced = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
  function hasBlinkingCells() {
    for (let i = 1; i < model.length; i += 2) if (model[i] & 0x80) return true;
    return false;
  }
  function setDark(dark) {
    cursorEl.classList.toggle("dark", dark);
    if (dark === darkPhase) return;
    darkPhase = dark;
    if (!drawnCells || !hasBlinkingCells()) return;
    // Only the blinking cells are drawn again.
    for (let i = 1; i < model.length; i += 2) if (model[i] & 0x80) drawnCells[i] = -1;
    draw();
  }
  function stopBlink() {
    clearInterval(blinkTimer);
    blinkTimer = 0;
    setDark(false);
  }
  function restartBlink() {
    stopBlink();
    if (reduced && reduced.matches) return;
    if (!cursor && !hasBlinkingCells()) return;
    halves = 0;
    blinkTimer = setInterval(() => {
      ++halves;
      if (halves >= BLINKS) { stopBlink(); return; }
      setDark(halves % 2 === 1);
    }, HALF);
  }

  // From fit.js: the canvas's CSS size (whole pixels), its backing store,
  // and the cells' size in the backing store's pixels.
  function layout(g) {
    geometry = {
      ...g,
      size: g.cell / (1233 / 2048),
      stroke: Math.max(1, Math.round(g.cell * STROKE)),
      scale: g.backWidth / g.cssWidth,
    };
    geometry.font = geometry.size.toFixed(3) + "px DozovuMono, monospace";
    canvas.width = g.backWidth;
    canvas.height = g.backHeight;
    canvas.style.width = g.cssWidth + "px";
    canvas.style.height = g.cssHeight + "px";
    ctx = canvas.getContext("2d", { alpha: false });
    ctx.textBaseline = "alphabetic";
    if (!presented) {
      // Nothing to show yet: the background and the font now, while the
      // program loads, so that the canvas's store is made out of the first
      // screen's way.
      ctx.fillStyle = forced ? forced.bg : PALETTE[0];
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.font = geometry.font;
    }
    redrawAll();
    placeCursor();
    placeRing(ringAroundList);
  }

  // The program's word on lists, for the forced colours' highlight.
  function observe(e) {
    if (e.type === "list") {
      const n = Array.isArray(e.entries) ? e.entries.length : 0;
      list = [e.left, e.top, e.width].every(Number.isInteger) && n > 0 && e.left >= 2 && e.top >= 2
        ? { left: e.left, top: e.top, width: e.width, count: n } : null;
    } else if (e.type === "closed" || e.type === "screen") {
      list = null;
    } else {
      return;
    }
    if (forced) redrawAll();
  }

  function finish(status) {
    ended = true;
    stopBlink();
    cursorEl.classList.remove("on");
    if (status !== null) canvas.dataset.ended = String(status);
  }

  // The visit was refused: nothing of the program's screen stays, and
  // nothing more is drawn.
  function withdraw() {
    ended = true;
    stopBlink();
    cursor = null;
    cursorEl.classList.remove("on");
    model.fill(0);
    presented = false;
    if (ctx) {
      ctx.fillStyle = PALETTE[0];
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
  }

  // The screen as drawn: the text and attributes of each row, the cursor
  // and the program's end (for the tests, as the headless backend's).
  function read() {
    if (!canvas) return { text: "", rows: [], attrs: [], width: 0, cursor: "", ended: null };
    const rows = [];
    const attrs = [];
    for (let r = 0; r < 25; ++r) {
      let text = "";
      let hex = "";
      for (let c = 0; c < modelWidth; ++c) {
        text += glyphs ? glyphs[model[r * 160 + 2 * c]] : "";
        const a = model[r * 160 + 2 * c + 1];
        hex += (a < 16 ? "0" : "") + a.toString(16);
      }
      rows.push(text);
      attrs.push(hex);
    }
    return { rows, attrs, text: rows.join("\n"), width: presented ? modelWidth : 0,
      cursor: cursor ? cursor.row + "," + cursor.column : "",
      ended: canvas.dataset.ended === undefined ? null : Number(canvas.dataset.ended) };
  }

  function init(monochrome) {
    mono = monochrome;
    canvas = document.getElementById("screen");
    cursorEl = document.getElementById("cursor");
    ringEl = document.getElementById("ring");
    readForced();
    const forcedQuery = matchMedia("(forced-colors: active)");
    forcedQuery.addEventListener("change", () => { readForced(); redrawAll(); });
    // The bundled font, once loaded, replaces the fallback the first screens
    // may have been drawn in (the cells' size does not depend on it).
    if (document.fonts) document.fonts.addEventListener("loadingdone", redrawAll);
    if (reduced && reduced.addEventListener) reduced.addEventListener("change", restartBlink);
  }

  return Object.freeze({
    init, setGlyphs, present, layout, observe, finish, withdraw, read, cellAt, placeRing,
    byteOf: (ch) => byteOf.get(ch),
    cursor: () => cursor,
    geometry: () => geometry,
    blinking: () => blinkTimer !== 0,
  });
})();
