// The page's side of the browser backend. The program calls in through the
// global `dozovuPage`: it takes the page's queued events (keys, the pause
// key, the tab hidden or shown, the grid too small or fitting again), waits
// for them, presents its screen, rings the bell, tells the page what it
// shows through observe(), and says when it has ended.
//
// The page is split by job, each file adding to `dozovuSite`: this one (the
// event queue, the protocol, sound, leaving the page, starting the module),
// grid.js (drawing), fit.js (the grid's size), input.js (keys, touch, the
// answer box), a11y.js (what screen readers get). Classic scripts, so that
// index.html opened from disk works too.
"use strict";

(function () {
  const site = (window.dozovuSite = {});
  // Scripts run: the static note keeps out of sight unless the start fails.
  document.documentElement.classList.add("js");

  // Event numbers shared with the program.
  site.EXTENDED = 256;  // + the PC scan code
  site.PAUSE = 1001;
  site.HIDDEN = 1002;
  site.VISIBLE = 1003;
  site.TOO_SMALL = 1004;
  site.FITS = 1005;

  // The queue holds at most this many ordinary keys, as the terminal's does;
  // what comes beyond is dropped at once and counted. The pause key and the
  // hidden, shown, too-small and fits events are never dropped.
  const LIMIT = 4096;
  let queue = [];
  let head = 0;
  let dropped = 0;
  let wake = null;
  let timer = 0;
  site.ended = false;
  site.started = false;

  site.push = function (event) {
    if (site.ended) return;
    const always = event >= site.PAUSE;
    if (!always && site.tooSmall) return;  // the grid is not there to be answered
    if (!always && queue.length - head >= LIMIT) {
      ++dropped;
      return;
    }
    queue.push(event);
    if (wake) {
      const w = wake;
      wake = null;
      clearTimeout(timer);
      w();
    }
  };

  function takeEvent() {
    if (head >= queue.length) return -1;
    const e = queue[head++];
    if (head === queue.length) {
      queue = [];
      head = 0;
    }
    return e;
  }

  // Listeners of the program's observations, by type (a11y.js, fit.js ...).
  const observers = [];
  site.onObserve = (fn) => observers.push(fn);
  site.observed = false;  // true once the program has said anything

  // Sound: the context exists only once a tone is asked for and is
  // suspended right after the last tone, so that an idle page runs no audio.
  let audio = null;
  let quiet = 0;
  const TONE = 0.25;
  function tone() {
    if (typeof AudioContext === "undefined") return;
    try {
      if (!audio) audio = new AudioContext();
    } catch (e) {
      audio = null;
      return;
    }
    if (audio.state === "suspended") audio.resume().catch(() => {});
    const t = audio.currentTime;
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = "square";
    osc.frequency.value = 800;
    gain.gain.value = 0.06;
    osc.connect(gain).connect(audio.destination);
    osc.start(t);
    osc.stop(t + TONE);
    clearTimeout(quiet);
    quiet = setTimeout(() => {
      if (audio && audio.state === "running") audio.suspend().catch(() => {});
    }, TONE * 1000 + 200);
  }

  // Leaving the page while a test runs loses the run: the browser asks first.
  function askBeforeLeaving(e) {
    e.preventDefault();
    e.returnValue = "";
  }
  let asking = false;
  site.setRunning = function (running) {
    if (running === asking) return;
    asking = running;
    if (running) window.addEventListener("beforeunload", askBeforeLeaving);
    else window.removeEventListener("beforeunload", askBeforeLeaving);
  };

  function running() {
    if (site.started) return;
    site.started = true;
    document.documentElement.classList.add("running");
  }

  // Words for a start that failed, in the note that stands in for the page.
  site.failed = function (why) {
    if (site.started) {
      // The program stopped on its own error after it ran: its last screen
      // stays, and the line offers to start again.
      if (!site.ended) {
        site.ended = true;
        site.setRunning(false);
        document.documentElement.classList.add("ended");
        site.finished(null);
      }
      return;
    }
    const note = document.getElementById("note");
    if (!note) return;
    const p = document.createElement("p");
    p.textContent = "Program testu se nepodarilo spustit" + (why ? " (" + why + ")" : "") +
        ". Zkuste stranku nacist znovu, nebo ji otevrete v jinem prohlizeci; " +
        "prohlizec musi povolit JavaScript a WebAssembly.";
    note.replaceChildren(p);
    note.setAttribute("role", "alert");
    note.classList.add("failed");
    document.getElementById("app").hidden = true;
  };

  window.dozovuPage = {
    eventOfKey: (e) => site.eventOfKey(e),  // for the tests of the key table
    inputStats: () => ({ waiting: queue.length - head, dropped, cut: site.cut || 0 }),
    setGlyphs: (table) => site.setGlyphs(table),
    monochrome: () => site.mono,
    nextEvent: takeEvent,
    hasEvents: () => head < queue.length,
    waitEvent(deadline) {
      if (head < queue.length) return Promise.resolve();
      return new Promise((resolve) => {
        wake = resolve;
        if (deadline >= 0) {
          // An absolute deadline: the timer is set afresh from now each wait.
          const left = Math.max(0, Math.ceil(deadline - performance.now()));
          timer = setTimeout(() => {
            if (wake === resolve) {
              wake = null;
              resolve();
            }
          }, left);
        }
      });
    },
    present(cells, width, row, column, visible) {
      running();
      site.present(cells, width, row, column, visible);
    },
    observe(text) {
      let event;
      try {
        event = JSON.parse(text);
      } catch (e) {
        return;
      }
      if (!event || typeof event.type !== "string") return;
      site.observed = true;
      if (event.type === "test") site.setRunning(event.running === true);
      for (const fn of observers) fn(event);
    },
    bell: tone,
    finish(status) {
      site.ended = true;
      site.setRunning(false);
      queue = [];
      head = 0;
      document.documentElement.classList.add("ended");
      document.getElementById("screen").dataset.ended = String(status);
      site.finished(status);
    },
  };

  function load(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = src;
      s.async = false;
      s.onload = resolve;
      s.onerror = () => reject(new Error(src));
      document.head.appendChild(s);
    });
  }

  // The wasm's bytes come in a script of the site (wasm.js): the module is
  // instantiated from them, with no fetch at all, so it starts from disk and
  // under a policy that allows only the site's own files.
  function decode(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function start() {
    site.params = new URLSearchParams(location.search);
    site.mono = site.params.has("mono");
    document.getElementById("app").hidden = false;
    for (const init of [site.initGrid, site.initFit, site.initInput, site.initA11y]) init();
    window.addEventListener("error", (e) => {
      if (!site.started) site.failed(String(e.message || e));
    });
    load("wasm.js").then(() => {
      window.Module = {
        wasmBinary: decode(window.dozovuWasm),
        onAbort: (what) => site.failed(String(what || "")),
      };
      delete window.dozovuWasm;
      return load("dozovu.js");
    }).catch((e) => site.failed("soubor " + e.message + " se nenacetl"));
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
