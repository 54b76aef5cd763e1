// The page's side of the browser backend: draws the 80x25 screen model as a
// grid of text, queues keyboard, touch and visibility events for the
// program, wakes it, and sounds its tones. The program calls in through the
// global `dozovuPage`.
"use strict";

(function () {
  // Event numbers shared with web_platform.cpp.
  const EXTENDED = 256;
  const BREAK = 1000;
  const PAUSE = 1001;
  const HIDDEN = 1002;
  const VISIBLE = 1003;

  const SCAN = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
    Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  const CONTROL = { Enter: 13, Backspace: 8, Tab: 9, Escape: 27 };
  const TOUCH_KEYS = {
    up: EXTENDED + 72, down: EXTENDED + 80, home: EXTENDED + 71, end: EXTENDED + 79,
    enter: 13, backspace: 8, space: 32, pause: PAUSE,
  };

  const params = new URLSearchParams(location.search);
  const mono = params.has("mono");
  const screenEl = document.getElementById("screen");
  const cursorEl = document.getElementById("cursor");
  const displayEl = document.getElementById("display");
  const typing = document.getElementById("typing");
  const touch = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  if (touch) document.body.classList.add("touch");

  const rows = [];
  for (let r = 0; r < 25; ++r) {
    const row = document.createElement("div");
    row.className = "row";
    screenEl.appendChild(row);
    rows.push(row);
  }

  let glyphs = null;         // byte -> character
  const byteOf = new Map();  // character -> byte
  let shown = null;          // the cells last drawn
  let shownWidth = 0;
  let cursor = null;         // {row, column, wide} while visible

  const queue = [];
  let wake = null;
  let timer = 0;
  let ended = false;
  let audio = null;

  function push(event) {
    if (ended) return;
    queue.push(event);
    if (wake) {
      const w = wake;
      wake = null;
      clearTimeout(timer);
      w();
    }
  }

  function startAudio() {
    // Browsers allow sound only after a gesture.
    if (audio || typeof AudioContext === "undefined") return;
    try { audio = new AudioContext(); } catch (e) { audio = null; }
  }

  function hex(byte) { return (byte < 16 ? "0" : "") + byte.toString(16); }

  function cellClass(attr) {
    if (mono) return ((attr >> 4) & 7) !== 0 ? "m1" : "m0";
    return "f" + (attr & 15) + " b" + ((attr >> 4) & 7) + (attr & 0x80 ? " k" : "");
  }

  function drawRow(r, cells, width) {
    const row = rows[r];
    const base = r * 160;
    const spans = [];
    let attrs = "";
    let runText = "";
    let runAttr = -1;
    for (let c = 0; c < width; ++c) {
      const ch = glyphs[cells[base + 2 * c]];
      const attr = cells[base + 2 * c + 1];
      attrs += hex(attr);
      if (attr !== runAttr && runText !== "") {
        const s = document.createElement("span");
        s.className = cellClass(runAttr);
        s.textContent = runText;
        spans.push(s);
        runText = "";
      }
      runAttr = attr;
      runText += ch;
    }
    const s = document.createElement("span");
    s.className = cellClass(runAttr);
    s.textContent = runText;
    spans.push(s);
    row.replaceChildren(...spans);
    row.className = width === 40 ? "row wide" : "row";
    row.dataset.attr = attrs;
  }

  function placeCursor() {
    if (!cursor) {
      cursorEl.style.display = "none";
      document.body.classList.remove("answering");
      return;
    }
    const step = cursor.wide ? 2 : 1;
    cursorEl.className = cursor.wide ? "wide" : "";
    cursorEl.style.left = "calc(" + (cursor.column - 1) * step + " * var(--cw))";
    cursorEl.style.top = "calc(" + cursor.row + " * var(--rh) - 0.3em)";
    cursorEl.style.display = "block";
    document.body.classList.add("answering");
    if (touch) {
      if (document.activeElement !== typing) typing.focus({ preventScroll: true });
      // In portrait the grid is wider than the screen: keep the answer in view.
      cursorEl.scrollIntoView({ block: "nearest", inline: "center" });
    }
  }

  function fit() {
    // A cell is the font's advance (0.602 em) wide and 1.17 em high: the box
    // lines reach 1.188 em, so they join from row to row. Whole pixels for
    // the rows keep the joins free of hairline gaps.
    const keys = touch ? document.getElementById("keys").offsetHeight : 0;
    const again = document.getElementById("again").offsetHeight;
    const w = window.innerWidth;
    const h = window.innerHeight - keys - again - 4;
    const size = Math.max(10, Math.min(w / (80 * 0.6021), h / (25 * 1.17)));
    displayEl.style.setProperty("--fs", size.toFixed(2) + "px");
    displayEl.style.setProperty("--cw", "0.6021em");
    displayEl.style.setProperty("--rh", Math.floor(size * 1.17) + "px");
  }

  window.dozovuPage = {
    eventOfKey: (e) => eventOfKey(e),  // for the tests of the key table
    setGlyphs(table) {
      glyphs = [];
      for (let b = 0; b < 256; ++b) {
        const ch = String.fromCodePoint(table[b]);
        glyphs.push(ch);
        if (b !== 0 && !byteOf.has(ch)) byteOf.set(ch, b);
      }
    },
    monochrome() { return mono; },
    nextEvent() { return queue.length ? queue.shift() : -1; },
    hasEvents() { return queue.length > 0; },
    waitEvent(deadline) {
      if (queue.length) return Promise.resolve();
      return new Promise((resolve) => {
        wake = resolve;
        if (deadline >= 0) {
          // An absolute deadline: the timer is set afresh from now each wait.
          const left = Math.max(0, Math.ceil(deadline - performance.now()));
          timer = setTimeout(() => { if (wake === resolve) { wake = null; resolve(); } }, left);
        }
      });
    },
    present(cells, width, row, column, visible) {
      if (width !== shownWidth || !shown) {
        shown = new Uint8Array(cells.length);
        shown.fill(0xFF);  // no cell equals this, so every row is drawn
        shownWidth = width;
      }
      for (let r = 0; r < 25; ++r) {
        const a = r * 160;
        const b = a + width * 2;
        let same = true;
        for (let i = a; i < b; ++i) {
          if (cells[i] !== shown[i]) { same = false; break; }
        }
        if (!same) {
          drawRow(r, cells, width);
          shown.set(cells.subarray(a, b), a);
        }
      }
      screenEl.dataset.width = String(width);
      const next = visible ? { row, column, wide: width === 40 } : null;
      const moved = !cursor !== !next ||
          (next && (next.row !== cursor.row || next.column !== cursor.column || next.wide !== cursor.wide));
      cursor = next;
      screenEl.dataset.cursor = next ? row + "," + column : "";
      if (moved) placeCursor();
    },
    bell() {
      if (!audio) return;
      const t = audio.currentTime;
      const osc = audio.createOscillator();
      const gain = audio.createGain();
      osc.type = "square";
      osc.frequency.value = 800;
      gain.gain.value = 0.06;
      osc.connect(gain).connect(audio.destination);
      osc.start(t);
      osc.stop(t + 0.25);
    },
    finish(status) {
      ended = true;
      queue.length = 0;
      cursor = null;
      placeCursor();
      typing.blur();
      document.body.classList.add("ended");
      screenEl.dataset.ended = String(status);
      fit();
      document.getElementById("again-link").focus({ preventScroll: true });
    },
  };

  function eventOfKey(e) {
    if (e.metaKey) return null;  // the system's own shortcuts
    const k = e.key;
    if (k === "Pause") return PAUSE;
    if (e.ctrlKey && !e.altKey) {
      if (k.length === 1 && /[a-z]/i.test(k)) {
        const code = k.toLowerCase().charCodeAt(0) - 96;
        if (code === 3) return BREAK;
        if (code === 19) return PAUSE;
        // Ctrl+Z suspends in a terminal; a page cannot (hiding the tab pauses).
        if (code === 26) return null;
        return code;
      }
      return null;
    }
    if (e.altKey && !e.ctrlKey) return null;
    if (k in SCAN) return EXTENDED + SCAN[k];
    if (k in CONTROL) return CONTROL[k];
    if (k.length > 0 && [...k].length === 1) {
      const b = byteOf.get(k);
      return b === undefined ? null : b;
    }
    return null;
  }

  document.addEventListener("keydown", (e) => {
    if (ended) return;  // the link to start again takes Enter
    startAudio();
    if (e.isComposing) return;
    const event = eventOfKey(e);
    if (event === null) return;
    e.preventDefault();
    push(event);
  });

  // The soft keyboard's characters arrive as input, not as keys.
  function feedTyped() {
    startAudio();
    for (const ch of typing.value) {
      const b = byteOf.get(ch);
      if (b !== undefined) push(b);
    }
    typing.value = "";
  }
  typing.addEventListener("input", (e) => {
    if (!e.isComposing) feedTyped();  // a word being composed comes whole at its end
  });
  typing.addEventListener("compositionend", feedTyped);

  document.getElementById("keys").addEventListener("pointerdown", (e) => {
    const button = e.target.closest("button");
    if (!button) return;
    e.preventDefault();  // keeps the focus (and the soft keyboard) in place
    startAudio();
    push(TOUCH_KEYS[button.dataset.key]);
  });

  // A tap on the screen brings the soft keyboard back in an answer field.
  displayEl.addEventListener("pointerdown", () => {
    if (touch && cursor && !ended) typing.focus({ preventScroll: true });
  });

  document.addEventListener("visibilitychange", () => {
    push(document.hidden ? HIDDEN : VISIBLE);
  });
  if (document.hidden) push(HIDDEN);

  document.getElementById("again-link").addEventListener("click", (e) => {
    e.preventDefault();
    location.reload();
  });

  window.addEventListener("resize", fit);
  fit();
  if (document.fonts) document.fonts.ready.then(fit);
})();
