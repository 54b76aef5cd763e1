// The page's side of the browser backend: the program calls in through
// `dozovuPage` (take the queued events, wait for them, present the screen,
// ring the bell, tell what it shows, end), and this script starts it.
//
// The page is split by job, one classic script and one namespace each (so
// that index.html opened from disk works too, where a browser refuses
// module scripts), put in one file for the site by make_site.py: this one
// first, then contract.js (generated: the numbers shared with the program),
// events.js (the event queue), lines.js and grid.js (drawing), fit.js (the
// grid's size and place), input.js (keys, touch keys, the answer box),
// tap.js (a tap on an entry), a11y.js (what screen readers get, the line
// below the grid), record_site.js, record_keep.js, record_send.js,
// record_result.js and record.js (the run's record). This one wires them
// once the document is parsed, holds the sound and the question before
// leaving, and loads the program (whose wasm boot.js, a script of its own
// before this one, asks for). The font comes in a script of its own
// (font.js, generated), as bytes: a browser refuses font files over
// file://, and a font made from bytes needs no font-src.
"use strict";

window.dozovuPage = (function () {
  // Scripts run: the static note keeps out of sight unless the start fails.
  document.documentElement.classList.add("js");

  let started = false;  // the program has shown a screen
  let ended = false;
  let withdrawn = false;  // a message shows instead of the test (withdraw())
  let painted;  // resolves firstPainted (below)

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
    // Suspended whatever the state says: a resume still under way reads as
    // "suspended", and the context would run on once it lands.
    quiet = setTimeout(() => {
      if (audio && audio.state !== "closed") audio.suspend().catch(() => {});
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

  // What the program says besides the grid (observe), for every part of the
  // page that follows it.
  const heldBack = [];
  function hear(text) {
    let event;
    try {
      event = JSON.parse(text);
    } catch (e) {
      return;
    }
    if (!event || typeof event.type !== "string" || withdrawn) return;
    if (event.type === "test") setRunning(event.running === true);
    dozovuGrid.observe(event);
    dozovuTap.observe(event);
    dozovuA11y.observe(event);
    dozovuRecord.observe(event);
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
    painted();
  }

  // A message instead of the test (the record's settings refused the
  // visit): the grid, whatever it showed, goes, and nothing more reaches
  // the program, which ends at its next look.
  function withdraw() {
    if (withdrawn) return;
    withdrawn = true;
    setRunning(false);
    dozovuEvents.end();
    dozovuGrid.withdraw();
    document.getElementById("app").hidden = true;
  }

  const mono = new URLSearchParams(location.search).has("mono");
  let observed = false;  // the program has said something

  function load(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = src;
      s.async = false;
      s.onload = resolve;
      s.onerror = () => reject(new Error("soubor " + src + " se nenacetl"));
      document.head.appendChild(s);
    });
  }

  function decode(base64) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(base64);
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The program's wasm, compiled: over http(s) from its file, compiled while
  // it arrives (a host that sends it under another type than
  // application/wasm gets it compiled from its bytes); opened from disk,
  // where a page may fetch nothing, from the bytes of a script (wasm.js).
  // Asked for by boot.js, before this script arrives (or here, where it
  // did not).
  function compileServed() {
    const asked = window.dozovuWasmResponse || fetch("dozovu.wasm", { credentials: "same-origin" });
    delete window.dozovuWasmResponse;
    return asked.then((response) => {
      if (!response.ok) throw new Error("dozovu.wasm: " + response.status);
      const bytes = () => response.arrayBuffer().then((b) => WebAssembly.compile(b));
      const type = (response.headers.get("content-type") || "").split(";")[0].trim().toLowerCase();
      if (type !== "application/wasm") return bytes();
      // No copy of the body (a tee costs the stream its fast path): a
      // refusal that leaves the body unread still falls back to it.
      return WebAssembly.compileStreaming(response).catch((e) => {
        if (response.bodyUsed) throw e;
        return bytes();
      });
    });
  }
  function compileFromScript() {
    return load("wasm.js").then(() => {
      const bytes = decode(window.dozovuWasm);
      delete window.dozovuWasm;
      return WebAssembly.compile(bytes);
    });
  }
  const served = location.protocol === "http:" || location.protocol === "https:";
  const compiled = served ? compileServed() : compileFromScript();
  compiled.catch(() => {});  // said where it is used

  // The module's loader (dozovu.js, loaded with the page) is handed the
  // compiled wasm; it fetches nothing itself. The program starts once the
  // page is wired (wired() below) and shows its title and menu at once; the
  // record's settings (record.js, asked for at once) are read after the
  // first screen is painted, off its way, and waited for only where the run
  // would begin (ready()). A refusal withdraws the grid and shows its
  // message instead (withdraw()), the program hearing of it at its next
  // look at the events (settled()).
  let wired;
  const pageWired = new Promise((resolve) => { wired = resolve; });
  const parsed = new Promise((resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("readystatechange", resolve, { once: true });
  });
  // The first screen painted: the frame after its first present. (Or a
  // start that failed, or no screen a while after the document: the
  // settings are read all the same, for the records of earlier visits.)
  let paintedYet = false;
  const firstPainted = new Promise((resolve) => { painted = resolve; });
  parsed.then(() => setTimeout(painted, 2000));
  firstPainted.then(() => {
    paintedYet = true;
    for (const event of heldBack.splice(0)) hear(event);
  });
  let verdict = null;  // the settings read: true, or false for a refusal
  const settings = Promise.all([parsed, firstPainted]).then(() => dozovuRecord.ready())
    .catch(() => false)
    .then((ok) => {
      verdict = ok === true;
      dozovuEvents.nudge();  // the program looks at once
      return verdict;
    });
  window.Module = {
    onAbort: (what) => failed(String(what || "")),
    instantiateWasm(imports, receive) {
      compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => {
          failed(String(e && e.message ? e.message : e));
          throw e;  // and the browser's console says why
        });
      return {};
    },
  };
  // A script of the site that does not load (the loader, wasm.js).
  window.addEventListener("error", (e) => {
    const src = e.target && e.target.tagName === "SCRIPT" ? e.target.getAttribute("src") : null;
    if (src && !started) failed("soubor " + src + " se nenacetl");
  }, true);

  function start() {
    document.getElementById("app").hidden = false;
    dozovuGrid.init(mono);
    dozovuFit.init();
    dozovuInput.init();
    dozovuTap.init();
    dozovuA11y.init();
    window.addEventListener("error", (e) => {
      if (!started && e.message) failed(String(e.message));
    });
    wired();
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
      if (withdrawn) return;
      if (!started) {
        started = true;
        document.documentElement.classList.add("running");
        requestAnimationFrame(() => setTimeout(painted, 0));
      }
      dozovuGrid.present(cells, width, row, column, visible);
    },
    observe(text) {
      if (withdrawn) return;
      observed = true;
      // Until the first screen is painted, what the program says waits: the
      // mirror's text and its first layout come after it, not in its way.
      if (paintedYet) hear(text);
      else heldBack.push(text);
    },
    bell: tone,
    finish(status) {
      if (!withdrawn) end(status);
    },
    // Resolves once the page is wired: the program may start.
    wired: () => pageWired,
    // Resolves once the page has read the site's settings and what earlier
    // visits left: true, or false when it shows a message instead of the
    // test (record.js). settled() tells the same without waiting: null
    // until then.
    ready: () => settings,
    settled: () => verdict,
    // The message instead of the test: the grid goes (record.js).
    withdraw,

    // For the page's own scripts and the tests.
    eventOfKey: (e) => dozovuInput.eventOfKey(e),
    inputStats: () => ({ ...dozovuEvents.stats(), cut: dozovuInput.cut() }),
    observed: () => observed,
    ended: () => ended,
  });
})();
