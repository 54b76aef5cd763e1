// The grid's size. The cell is a whole number of device pixels wide and
// high, at a whole device pixel from the left, so that the box lines join
// without seams at every size. The room is the layout viewport
// (documentElement.clientWidth/clientHeight), never window.innerWidth
// (a phone reports a grown layout there) nor the visual viewport (it
// changes with pinch zoom and the soft keyboard).
//
// Below a legible size (a cell of 6 CSS pixels, a font of about 10 pixels:
// 80 columns need 480 pixels) a notice stands in place of the grid and the
// program is told the grid is too small (it holds as in a pause and keys are
// dropped); it goes on by itself once the grid fits again. The soft keyboard
// never counts: while the answer box has the focus on a touch screen, a
// lower room keeps the grid as it is and the page scrolls the answer's row
// into the part left visible.
"use strict";

(function () {
  const site = window.dozovuSite;
  const CELL_EM = 1233 / 2048;  // the font's advance
  // A row is 1.17 em high: the double box lines reach 1.188 em, so they
  // overlap from row to row.
  const ROW_EM = 1.17;
  const MIN_CELL = 6;  // CSS pixels: the legibility floor
  // The double lines reach 2433/2048 em from top to bottom; on a screen of
  // more than one device pixel a CSS pixel, a row is at least this many
  // device pixels less, so that they overlap from row to row whatever the
  // rasterizer makes of their ends (at one device pixel a CSS pixel their
  // ends are whole pixels already).
  const LINE_EM = 2433 / 2048;
  const OVERLAP = 2.5;
  site.MIN_CELL = MIN_CELL;

  const PROBE = "\u2550".repeat(80);
  let probe;
  let stage, display, screenEl, line, controls, small, smallText, answer;
  let coarseQuery = null;
  let last = null;  // the room of the last fit: {aw, ah}
  site.tooSmall = false;
  site.geometry = null;

  function isCoarse() {
    return coarseQuery ? coarseQuery.matches : false;
  }

  function setCoarse() {
    document.documentElement.classList.toggle("coarse", isCoarse());
    site.coarse = isCoarse();
  }

  function setTooSmall(tooSmall) {
    if (tooSmall === site.tooSmall) return;
    site.tooSmall = tooSmall;
    document.documentElement.classList.toggle("toosmall", tooSmall);
    display.hidden = tooSmall;
    small.hidden = !tooSmall;
    if (tooSmall) {
      smallText.textContent = site.coarse
          ? "Obrazovka je pro test prilis uzka. Otocte prosim telefon na sirku."
          : "Okno je pro test prilis male. Zvetsete ho prosim, nebo stranku zmensete (Ctrl a minus).";
      if (site.announce) site.announce(smallText.textContent);
    }
    site.push(tooSmall ? site.TOO_SMALL : site.FITS);
  }

  // The soft keyboard is up when the visual viewport is much lower than the
  // layout viewport; the answer's row is brought into what is left.
  function followKeyboard() {
    const vv = window.visualViewport;
    if (!vv || !site.cursor || site.tooSmall) return;
    if (vv.height < document.documentElement.clientHeight - 60) {
      document.getElementById("cursor").scrollIntoView({ block: "nearest", inline: "nearest" });
    }
  }

  site.fit = function () {
    const de = document.documentElement;
    const aw = de.clientWidth;
    const ah = de.clientHeight;
    if (site.coarse && document.activeElement === answer && last && aw === last.aw && ah < last.ah) {
      de.dataset.fitted = aw + "x" + ah + " keyboard";
      followKeyboard();
      return;
    }
    last = { aw, ah };
    de.dataset.fitted = aw + "x" + ah;
    const dpr = window.devicePixelRatio || 1;
    const room = ah - line.offsetHeight - controls.offsetHeight;
    const cellDev = Math.floor(dpr * Math.min(aw / 80, (room / 25 / ROW_EM) * CELL_EM) + 1e-6);
    const tooSmall = cellDev / dpr < MIN_CELL;
    if (tooSmall) {
      stage.style.height = Math.max(0, room) + "px";
      setTooSmall(true);
      return;
    }
    const cell = cellDev / dpr;
    const size = cell / CELL_EM;
    const rowDev = Math.min(Math.floor(size * ROW_EM * dpr + 1e-6),
        Math.floor(size * LINE_EM * dpr - (dpr > 1 ? OVERLAP : 0)));
    const row = rowDev / dpr;
    const left = Math.floor((aw * dpr - 80 * cellDev) / 2) / dpr;
    site.geometry = {
      cell, row, size, left, dpr,
      cursorLift: Math.round(0.3 * size * dpr) / dpr,
      cursorHeight: Math.max(1, Math.round(0.18 * size * dpr)) / dpr,
    };
    // The browser rounds the font's size on its own grid, so the advance it
    // draws with is measured; the letter spacing makes up the rest of the
    // cell, and glyph k of a row starts at k cells.
    display.hidden = false;  // measured only where it is laid out
    display.style.fontSize = size.toFixed(4) + "px";
    const range = document.createRange();
    range.selectNodeContents(probe.firstChild);
    const advance = range.getBoundingClientRect().width / PROBE.length;
    display.style.letterSpacing = advance > 0 ? (cell - advance).toFixed(6) + "px" : "0px";
    display.style.left = left + "px";
    display.style.width = 80 * cell + "px";
    display.style.height = 25 * row + "px";
    screenEl.style.setProperty("--rh", row + "px");
    stage.style.height = 25 * row + "px";
    setTooSmall(false);
    site.placeCursor();
  };

  site.initFit = function () {
    stage = document.getElementById("stage");
    display = document.getElementById("display");
    screenEl = document.getElementById("screen");
    line = document.getElementById("line");
    controls = document.getElementById("controls");
    small = document.getElementById("small");
    smallText = document.getElementById("small-text");
    answer = document.getElementById("answer");
    probe = document.createElement("span");
    probe.id = "probe";
    probe.textContent = PROBE;
    display.appendChild(probe);
    if (document.fonts) {
      document.fonts.addEventListener("loadingdone", site.fit);
      document.fonts.ready.then(site.fit);
    }
    if (window.matchMedia) {
      coarseQuery = window.matchMedia("(pointer: coarse)");
      coarseQuery.addEventListener("change", () => { setCoarse(); site.fit(); });
    }
    setCoarse();
    window.addEventListener("resize", site.fit);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", followKeyboard);
    site.fit();
  };
})();
