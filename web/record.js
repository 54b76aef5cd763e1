// The run's record in the page: each line the program writes is held in the
// page and put in the browser's storage at once (localStorage, written
// synchronously), and delivered as the site's file says: offered as a
// download (the default), posted to a collecting server (a class server
// adds the visit's token, its candidate and station, and heartbeats), or
// passed to the embedding page. A line leaves the storage only once it has
// been delivered, so a record survives a reload, a closed tab or a crash
// and goes out at the next visit; a storage that refuses it (full, or off)
// never stops the delivery, and the result line says what is at risk. The
// program calls in through the global `dozovuRecord`.
//
// Split by job: record_site.js (site.json and the address), record_keep.js
// (a run's lines, the storage), record_send.js (posts, the embedding page,
// heartbeats), record_result.js (the result line), this file (the wiring).
"use strict";

(function () {
  const P = window.dozovuRecordParts;
  const RUN_PREFIX = "dozovu.record.";  // + run id: one run's record
  const DONE_PREFIX = "dozovu.done.";   // + candidate: a finished run (site.json's "once")

  // The storage, opened at its first use, after the first screen (opening
  // it can hold the page up on the browser).
  let opened = null;
  const store = {
    open: () => opened || (opened = P.makeStore(window)),
    load: (key) => store.open().load(key),
    save: (key, value) => store.open().save(key, value),
    drop: (key) => store.open().drop(key),
    keys: (prefix) => store.open().keys(prefix),
  };
  const runs = new Map();       // run id -> record: every record this page holds
  const unstored = new Set();   // the runs whose last write the storage refused
  let site = { mode: "download", once: false };
  let settled = false;          // ready() has read the site's file
  let candidate = null;         // the visit's, once settled
  let station = null;
  let current = null;           // the run under way: its record
  let lastLine = null;          // what to add should the page be left mid-run
  let poster = null;            // post mode
  let parentOrigin = null;      // message mode: the embedding page's, once known
  // What the page has heard of the run, for heartbeats.
  // (item: the last item shown; clock: the countdown's last minutes and
  // seconds; held: the pause cause the program holds the run for, or "".)
  const heard = { run: null, item: null, clock: null, held: "", running: false };
  const offered = document.createElement("div");

  function notice(text) {
    let el = document.getElementById("message");
    if (!el) {
      el = document.createElement("p");
      el.id = "message";
      document.body.prepend(el);
    }
    el.textContent = text;
    el.hidden = false;
    el.setAttribute("role", "alert");
    // Instead of the test: the grid goes, whatever it shows.
    if (window.dozovuPage) window.dozovuPage.withdraw();
  }

  function persist(rec) {
    if (store.save(RUN_PREFIX + rec.run, P.stored(rec))) unstored.delete(rec.run);
    else unstored.add(rec.run);
  }
  // After a delivery: the record goes once it may, else is kept as it is now.
  function settle(rec) {
    if (P.mayDrop(rec, site.mode, Date.now(), null)) {
      runs.delete(rec.run);
      unstored.delete(rec.run);
      store.drop(RUN_PREFIX + rec.run);
    } else {
      persist(rec);
    }
  }

  function refusedBefore(rec) {
    return rec.refused !== null && rec.refused !== undefined;
  }

  // post: the oldest record with lines to go that the receiver has not
  // refused; its lines are marked delivered only after a 2xx.
  function nextToPost() {
    const recs = [...runs.values()].filter((r) => P.pending(r).length > 0 && !refusedBefore(r))
      .sort((a, b) => a.at - b.at);
    return recs.length > 0 ? recs[0] : null;
  }

  // message: every pending line, once the embedding page is known to be
  // the one the site names; until then (or if it is another) they stay.
  function passPending() {
    if (P.originState(parentOrigin, site.origin) !== "ok") return;
    for (const rec of [...runs.values()]) {
      for (const line of P.pending(rec)) window.parent.postMessage(line, site.origin);
      P.delivered(rec, rec.lines.length);
      settle(rec);
    }
  }

  function deliver(now = false) {
    if (site.mode === "post" && poster) poster.kick(now);
    if (site.mode === "message") passPending();
    showOutcome();
  }

  // A link that saves a run's record (from the page's memory, whatever the
  // storage holds).
  function downloadLink(rec, words) {
    const a = document.createElement("a");
    a.textContent = words;
    a.href = "#";
    a.className = "record-download";
    a.addEventListener("click", (e) => {
      e.preventDefault();
      const kept = runs.get(rec.run) || rec;
      const blob = new Blob([kept.lines.join("\n") + "\n"], { type: "application/x-ndjson" });
      const url = URL.createObjectURL(blob);
      const save = document.createElement("a");
      save.href = url;
      save.download = P.fileName(kept);
      document.body.appendChild(save);
      save.click();
      save.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      kept.downloaded = true;
      persist(kept);
      // The page cannot know the file was saved: older records go once a
      // newer one has been downloaded.
      const now = Date.now();
      for (const other of [...runs.values()]) {
        if (other.run !== kept.run && P.mayDrop(other, "download", now, kept.at) &&
            (site.mode === "download" || refusedBefore(other))) {
          runs.delete(other.run);
          store.drop(RUN_PREFIX + other.run);
        }
      }
      showOutcome();
    });
    return a;
  }

  // Records of earlier visits that only a download can hand on: not yet
  // saved (download mode), or refused by the receiver (post mode).
  function offerEarlier() {
    const recs = [...runs.values()].filter((r) => r !== current &&
        (site.mode === "download" ? !r.downloaded : site.mode === "post" && refusedBefore(r)));
    if (recs.length === 0) {
      offered.remove();
      return;
    }
    offered.id = "record-offer";
    offered.className = "record-offer";
    offered.replaceChildren(document.createTextNode(site.mode === "download"
      ? "Neulozene zaznamy z drivejska: " : "Zaznamy z drivejska, ktere prijemce odmitl: "));
    for (const rec of recs) {
      offered.appendChild(downloadLink(rec, "Ulozit zaznam behu (" + (rec.candidate || "bez ID") + ", " +
          rec.started + ")"));
      offered.appendChild(document.createTextNode(" "));
    }
    if (!offered.isConnected) document.body.appendChild(offered);
  }

  // The result line, once the run under way has ended.
  function resultElement() {
    let el = document.getElementById("result");
    if (!el) {
      el = document.createElement("p");
      el.id = "result";
      el.setAttribute("role", "status");
      el.setAttribute("aria-live", "polite");
      const again = document.getElementById("again");
      if (again) again.before(el); else document.body.appendChild(el);
    }
    return el;
  }
  function showOutcome() {
    if (!current || !current.ended) return;
    const words = P.resultWords({
      mode: site.mode,
      delivered: current.sent === current.lines.length,
      stored: !unstored.has(current.run),
      refused: current.refused,
      failures: poster ? poster.failures() : 0,
      failing: poster ? poster.failing() : false,
      origin: P.originState(parentOrigin, site.origin),
      downloaded: current.downloaded ? P.fileName(current) : null,
    });
    P.showResult(resultElement(), words, (text) => {
      const a = downloadLink(current, text);
      a.id = "record-download";
      return a;
    });
    document.body.classList.add("recorded");
  }

  // The site's file, asked for at once (while the program loads): its
  // text, null where there is none (or opened from disk, where nothing may
  // be fetched), or the words of a refusal.
  const asked = (function ask() {
    const search = location.search;
    const token = P.queryParam(search, "t");
    const given = P.queryParam(search, "candidate");
    if (given === undefined) return Promise.resolve({ refusal: "ID uchazece neni platny text v UTF-8. Test se nespusti." });
    if (location.protocol === "file:") return Promise.resolve({ text: null });
    const url = new URL("site.json", location.href);
    if (token !== null) url.searchParams.set("t", token === undefined ? "" : token);
    if (given !== null) url.searchParams.set("candidate", given);
    return fetch(url.href, { cache: "no-store", credentials: "same-origin" }).then((response) => {
      if (response.ok) return response.text().then((text) => ({ text }));
      if (token !== null && (response.status === 403 || response.status === 404)) {
        return { refusal: "Tento odkaz na test neni platny. Test se nespusti; o platny odkaz pozadejte toho, " +
            "kdo vam test zadal." };
      }
      if (response.status !== 404) throw new Error("status " + response.status);
      return { text: null };
    }).catch((e) => ({ refusal: "Soubor site.json nelze precist (" + e.message + "). Test se nespusti." }));
  })();

  // The address's parameters and what the site's file says of this visit;
  // false (with a message shown) where the test must not start.
  async function settings() {
    const answer = await asked;
    if (answer.refusal !== undefined) {
      notice(answer.refusal);
      return false;
    }
    const search = location.search;
    try {
      site = P.siteSettings(answer.text, location.href);
    } catch (e) {
      notice(e.message + " Test se nespusti.");
      return false;
    }
    candidate = "candidate" in site ? site.candidate : P.queryParam(search, "candidate");
    station = site.station ?? null;
    if (site.stationFromAddress) {
      const named = P.queryParam(search, "station");
      if (named === undefined) {
        notice("Nazev stanice v adrese neni platny text v UTF-8. Test se nespusti.");
        return false;
      }
      if (named !== null) station = named;
    }
    return true;
  }

  function loadEarlier() {
    const now = Date.now();
    for (const key of store.keys(RUN_PREFIX)) {
      const rec = store.load(key);
      if (!rec || typeof rec.run !== "string" || !Array.isArray(rec.lines) || now - rec.at > P.KEEP_MS) {
        store.drop(key);
        continue;
      }
      rec.refused = rec.refused ?? null;
      runs.set(rec.run, rec);
    }
  }

  function watchParent() {
    if (window.parent === window) {
      site = { mode: "download", once: site.once };  // not in a frame: nobody to pass to
      return;
    }
    parentOrigin = P.parentOriginOf(location);
    if (parentOrigin !== null) return;
    window.addEventListener("message", (e) => {
      if (parentOrigin !== null || e.source !== window.parent) return;
      parentOrigin = e.origin;
      deliver();
    });
  }

  // What the program tells the page (page.js hands each event on), as far
  // as heartbeats need it.
  function observe(e) {
    if (e.type === "screen" && e.name === "item" && Number.isInteger(e.item)) heard.item = e.item;
    if (e.type === "clock") heard.clock = { minutes: Number(e.minutes), seconds: Number(e.seconds) };
    if (e.type === "held") heard.held = typeof e.cause === "string" ? e.cause : "";
  }

  window.dozovuRecord = {
    observe,
    // Reads the site's file (asked for as the page loaded) and what
    // earlier visits left; false when the page shows a message instead of
    // the test.
    async ready() {
      if (!(await settings())) return false;
      settled = true;
      if (site.mode === "message") watchParent();
      loadEarlier();
      if (site.once && candidate !== null && store.load(DONE_PREFIX + candidate) !== null) {
        notice("Test pro toto ID uz byl v tomto prohlizeci dokoncen.");
        return false;
      }
      if (site.mode === "post") {
        poster = P.makePoster({
          url: site.url,
          next: nextToPost,
          sent(rec, upTo) {
            P.delivered(rec, upTo);
            settle(rec);
            showOutcome();
          },
          refused(rec, status) {
            rec.refused = status;
            persist(rec);
            offerEarlier();
            showOutcome();
          },
          changed: showOutcome,
        });
      }
      if (site.alive) P.startBeats(site.alive, () => heard, window);
      deliver();
      offerEarlier();
      return true;
    },
    // The visit's candidate (a class server's, else the address's) and
    // station; null when none.
    candidate() {
      if (settled) return candidate;
      const id = P.queryParam(location.search, "candidate");
      return id === undefined ? null : id;
    },
    station() {
      return station;
    },
    viewport() {
      return [document.documentElement.clientWidth, document.documentElement.clientHeight];
    },
    refuse(text) {
      notice(text);
    },
    begin(run, who, started) {
      current = P.newRun(run, who, started, Date.now());
      runs.set(run, current);
      persist(current);
      Object.assign(heard, { run, item: null, clock: null, running: true });
    },
    // One line of the run under way, held in the page (and the storage, if
    // it takes it); false only for a line out of order.
    append(line) {
      if (!current) return false;
      if (!P.addLine(current, line, Date.now())) return false;
      persist(current);
      if (current.ended) {
        lastLine = null;
        heard.running = false;
        const how = (() => { try { return JSON.parse(line).how; } catch (e) { return ""; } })();
        if (site.once && current.candidate !== null && (how === "finished" || how === "time-out")) {
          store.save(DONE_PREFIX + current.candidate, { run: current.run, at: Date.now() });
        }
      }
      deliver();
      return true;
    },
    prepareLast(line) {
      lastLine = line;
    },
    clearLast() {
      lastLine = null;
    },
    // For the tests: the records the page holds, and what the storage has.
    kept() {
      return [...runs.values()].map((r) => P.stored(r));
    },
    stored() {
      return store.keys(RUN_PREFIX).map((k) => store.load(k));
    },
  };

  // The page is left mid-run: the prepared line goes to the storage now,
  // synchronously, to be delivered at the next visit (or at once, if the
  // request can still leave).
  let leftAt = -1;  // where the line for a page left was added
  window.addEventListener("pagehide", () => {
    if (!current || current.ended || lastLine === null) return;
    if (P.addLine(current, lastLine, Date.now())) {
      leftAt = current.lines.length;
      persist(current);
      deliver(true);
    }
  });
  // Back from the browser's page cache: the run goes on, so the line for a
  // page left is taken back if it has not gone out yet.
  window.addEventListener("pageshow", (e) => {
    if (!e.persisted || !current || leftAt < 0) return;
    if (current.lines.length === leftAt && current.sent < leftAt) {
      current.lines.pop();
      current.ended = false;
      persist(current);
    }
    leftAt = -1;
  });
})();
