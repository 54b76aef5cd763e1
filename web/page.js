// The page's side of the browser backend: the program calls in through
// `dozovuPage` (take the queued events, wait for them, present the screen,
// ring the bell, tell what it shows, end), and this script starts it.
//
// The page is split by job, one classic script and one namespace each (so
// that index.html opened from disk works too, where a browser refuses
// module scripts): contract.js (generated: the numbers shared with the
// program), events.js (the event queue), lines.js and grid.js (drawing),
// fit.js (the grid's size and place), input.js (keys, touch keys, the
// answer box), tap.js (a tap on an entry), a11y.js (what screen readers get,
// the line below the grid), record.js (the run's record). This one wires
// them, holds the sound and the question before leaving, and loads the
// program.
"use strict";

window.dozovuPage = (function () {
  // Scripts run: the static note keeps out of sight unless the start fails.
  document.documentElement.classList.add("js");

  // Over http(s) the wasm comes as a file, compiled while it arrives; it
  // starts now, before anything else is parsed. Opened from disk, where a
  // page may fetch nothing, its bytes come in a script (wasm.js).
  const served = location.protocol === "http:" || location.protocol === "https:";
  const compiled = served ? compileServed() : null;
  if (compiled) compiled.catch(() => {});  // handled where it is used

  function compileServed() {
    return fetch("dozovu.wasm", { credentials: "same-origin" }).then((response) => {
      if (!response.ok) throw new Error("dozovu.wasm: " + response.status);
      // A host that sends the file under another type than application/wasm
      // gets it compiled from its bytes instead.
      const copy = response.clone();
      return WebAssembly.compileStreaming(response).catch(() =>
        copy.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
    });
  }

  let started = false;  // the program has shown a screen
  let ended = false;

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
  function setRunning(running) {
    if (running === asking) return;
    asking = running;
    if (running) window.addEventListener("beforeunload", askBeforeLeaving);
    else window.removeEventListener("beforeunload", askBeforeLeaving);
  }

  function end(status) {
    ended = true;
    setRunning(false);
    dozovuEvents.end();
    document.documentElement.classList.add("ended");
    dozovuGrid.finish(status);
    dozovuA11y.finished(status);
  }

  // Words for a start that failed, in the note that stands in for the page.
  function failed(why) {
    if (started) {
      // The program stopped on its own error after it ran: its last screen
      // stays, and the line offers to start again.
      if (!ended) end(null);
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
  }

  let mono = false;
  let observed = false;  // the program has said something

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

  function decode(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The module's loader (dozovu.js) is handed the wasm: compiled from the
  // file over http(s), or its bytes from wasm.js; it fetches nothing itself.
  function startProgram() {
    const onAbort = (what) => failed(String(what || ""));
    if (compiled) {
      window.Module = {
        onAbort,
        instantiateWasm(imports, receive) {
          compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
            .catch((e) => {
              failed(String(e && e.message ? e.message : e));
              throw e;  // and the browser's console says why
            });
          return {};
        },
      };
      return load("dozovu.js");
    }
    return load("wasm.js").then(() => {
      window.Module = { wasmBinary: decode(window.dozovuWasm), onAbort };
      delete window.dozovuWasm;
      return load("dozovu.js");
    });
  }

  function start() {
    mono = new URLSearchParams(location.search).has("mono");
    document.getElementById("app").hidden = false;
    dozovuGrid.init(mono);
    dozovuFit.init();
    dozovuInput.init();
    dozovuTap.init();
    dozovuA11y.init();
    window.addEventListener("error", (e) => {
      if (!started) failed(String(e.message || e));
    });
    startProgram().catch((e) => failed("soubor " + e.message + " se nenacetl"));
  }

  // After the other scripts, which this one wires.
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else queueMicrotask(start);

  return Object.freeze({
    // What the program calls.
    nextEvent: () => dozovuEvents.take(),
    hasEvents: () => dozovuEvents.waiting() > 0,
    waitEvent: (deadline) => dozovuEvents.wait(deadline),
    setGlyphs: (table) => dozovuGrid.setGlyphs(table),
    monochrome: () => mono,
    present(cells, width, row, column, visible) {
      if (!started) {
        started = true;
        document.documentElement.classList.add("running");
      }
      dozovuGrid.present(cells, width, row, column, visible);
    },
    observe(text) {
      let event;
      try {
        event = JSON.parse(text);
      } catch (e) {
        return;
      }
      if (!event || typeof event.type !== "string") return;
      observed = true;
      if (event.type === "test") setRunning(event.running === true);
      dozovuGrid.observe(event);
      dozovuTap.observe(event);
      dozovuA11y.observe(event);
    },
    bell: tone,
    finish(status) {
      end(status);
    },
    // For the page's own scripts and the tests.
    eventOfKey: (e) => dozovuInput.eventOfKey(e),
    inputStats: () => ({ ...dozovuEvents.stats(), cut: dozovuInput.cut() }),
    observed: () => observed,
    ended: () => ended,
  });
})();
