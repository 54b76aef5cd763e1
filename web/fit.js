// The grid's size and place. A cell is a whole number of device pixels wide
// and high, and the canvas a whole number of CSS pixels at a whole CSS
// pixel, its backing store the device's pixels under it, so that every cell
// lands on the device's pixels as drawn. The room is the layout viewport
// (documentElement.clientWidth/clientHeight), never window.innerWidth (a
// phone reports a grown layout there) nor the visual viewport (it changes
// with pinch zoom and the soft keyboard).
//
// The line and, on a touch screen, the keys go below the grid, or beside it
// where that gives a larger grid (a phone on its side), and then the grid
// takes the screen's full height. A room higher than the grid's own aspect
// needs spaces its rows out, up to MAX_LEADING times (a tablet held
// upright).
//
// Below a legible size (a cell of 6 CSS pixels, a font of about 10 pixels:
// 80 columns need 480 pixels) a notice stands in place of the grid and the
// program is told the grid is too small (it holds as in a pause and keys are
// dropped); it goes on by itself once the grid fits again. The soft keyboard
// never counts: while the answer box has the focus on a touch screen, a
// lower room keeps the grid as it is and the page scrolls the answer's row
// into the part left visible.
"use strict";

window.dozovuFit = (function () {
  const CELL_EM = 1233 / 2048;  // the font's advance
  const ROW_EM = 1.17;          // a row's natural height
  const MAX_LEADING = 1.6;      // at most this many natural rows a row
  const MIN_CELL = 6;           // CSS pixels: the legibility floor
  const PANEL = 180;            // CSS pixels: the keys beside the grid (style.css)

  let stage, display, panel, small, smallText, answer;
  let coarseQuery = null;
  let coarse = false;
  let beside = false;
  let tooSmall = false;
  let last = null;  // the room of the last fit: {aw, ah}

  function setCoarse() {
    coarse = coarseQuery ? coarseQuery.matches : false;
    document.documentElement.classList.toggle("coarse", coarse);
  }

  function setTooSmall(is) {
    if (is === tooSmall) return;
    tooSmall = is;
    document.documentElement.classList.toggle("toosmall", is);
    display.hidden = is;
    smallBox(is);
    dozovuEvents.push(is ? dozovuContract.EVENTS.TOO_SMALL : dozovuContract.EVENTS.FITS);
  }

  function smallBox(show) {
    small.hidden = !show;
    if (!show) return;
    smallText.textContent = coarse
      ? "Obrazovka je pro test prilis uzka. Otocte prosim telefon na sirku."
      : "Okno je pro test prilis male. Zvetsete ho prosim, nebo stranku zmensete (Ctrl a minus).";
    dozovuA11y.announce(smallText.textContent);
  }

  // The soft keyboard is up when the visual viewport is much lower than the
  // layout viewport; the answer's row is brought into what is left.
  function followKeyboard() {
    const vv = window.visualViewport;
    if (!vv || !dozovuGrid.cursor() || tooSmall) return;
    if (vv.height < document.documentElement.clientHeight - 60) {
      document.getElementById("cursor").scrollIntoView({ block: "nearest", inline: "nearest" });
    }
  }

  // The cell's width in device pixels for a room of w by h CSS pixels.
  const cellFor = (w, h, dpr) => Math.floor(dpr * Math.min(w / 80, (h / 25 / ROW_EM) * CELL_EM) + 1e-6);

  // Whole CSS pixels that hold `device` device pixels, preferring a size
  // whose device pixels are whole too (so that the canvas is not scaled),
  // within `room`.
  function cssFor(device, dpr, room) {
    const least = Math.ceil(device / dpr - 1e-6);
    for (let css = least; css < least + 8 && css <= room; ++css) {
      if (Math.abs(css * dpr - Math.round(css * dpr)) < 1e-6) return css;
    }
    return least;
  }

  function fit() {
    const de = document.documentElement;
    const aw = de.clientWidth;
    const ah = de.clientHeight;
    if (coarse && document.activeElement === answer && last && aw === last.aw && ah < last.ah) {
      de.dataset.fitted = aw + "x" + ah + " keyboard";
      followKeyboard();
      return;
    }
    last = { aw, ah };
    de.dataset.fitted = aw + "x" + ah;
    const dpr = window.devicePixelRatio || 1;

    // Below the grid, or beside it where the grid is larger so.
    de.classList.remove("beside");
    panel.style.height = "";
    const belowRoom = { w: aw, h: ah - panel.offsetHeight };
    const besideRoom = { w: aw - PANEL, h: ah };
    beside = coarse && cellFor(besideRoom.w, besideRoom.h, dpr) > cellFor(belowRoom.w, belowRoom.h, dpr);
    de.classList.toggle("beside", beside);
    const room = beside ? besideRoom : belowRoom;
    if (beside) panel.style.height = ah + "px";

    const cellDev = cellFor(room.w, room.h, dpr);
    if (cellDev / dpr < MIN_CELL) {
      stage.style.width = "";
      stage.style.marginLeft = "";
      stage.style.height = Math.max(0, room.h) + "px";
      setTooSmall(true);
      return;
    }
    const size = cellDev / CELL_EM;  // the font, in device pixels
    const natural = Math.ceil(size * ROW_EM - 1e-6);
    const rowDev = Math.max(1, Math.min(Math.floor(room.h * dpr / 25 + 1e-6), Math.floor(natural * MAX_LEADING)));
    const cssWidth = cssFor(80 * cellDev, dpr, Math.floor(room.w));
    const cssHeight = cssFor(25 * rowDev, dpr, Math.floor(room.h));
    display.hidden = false;
    display.style.left = (beside ? 0 : Math.max(0, Math.floor((aw - cssWidth) / 2))) + "px";
    // Beside, the grid and the keys are centred together, at a whole pixel.
    stage.style.marginLeft = beside ? Math.max(0, Math.floor((aw - cssWidth - PANEL) / 2)) + "px" : "";
    display.style.top = (beside ? Math.max(0, Math.floor((ah - cssHeight) / 2)) : 0) + "px";
    display.style.width = cssWidth + "px";
    display.style.height = cssHeight + "px";
    stage.style.width = beside ? cssWidth + "px" : "";
    stage.style.height = (beside ? ah : cssHeight) + "px";
    dozovuGrid.layout({ cell: cellDev, row: rowDev, cssWidth, cssHeight,
      backWidth: Math.round(cssWidth * dpr), backHeight: Math.round(cssHeight * dpr) });
    setTooSmall(false);
  }

  function init() {
    stage = document.getElementById("stage");
    display = document.getElementById("display");
    panel = document.getElementById("panel");
    small = document.getElementById("small");
    smallText = document.getElementById("small-text");
    answer = document.getElementById("answer");
    if (window.matchMedia) {
      coarseQuery = window.matchMedia("(pointer: coarse)");
      coarseQuery.addEventListener("change", () => { setCoarse(); fit(); });
    }
    setCoarse();
    window.addEventListener("resize", fit);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", followKeyboard);
    fit();
  }

  return Object.freeze({
    init, fit,
    coarse: () => coarse,
    beside: () => beside,
    tooSmall: () => tooSmall,
    MIN_CELL,
  });
})();
