// The run's record in the page: each line the program writes is kept in the
// browser's storage at once (localStorage, written synchronously) and
// delivered as the site's file says: offered as a download (the default),
// posted to a collecting server, or passed to the embedding page. A line
// leaves the storage only once it has been delivered, so a record survives
// a reload, a closed tab or a crash and goes out at the next visit. The
// program calls in through the global `dozovuRecord`; the pure parts are
// exported for the unit tables under node.
"use strict";

(function () {
  const RUN_PREFIX = "dozovu.record.";  // + run id: one run's record
  const DONE_PREFIX = "dozovu.done.";   // + candidate: a finished run (site.json's "once")
  const KEEP_MS = 30 * 24 * 3600 * 1000;
  const MAX_BACKOFF_MS = 60000;

  // --- The pure parts -------------------------------------------------

  // How long to wait before the attempt after `failures` failed ones.
  function backoff(failures) {
    return Math.min(MAX_BACKOFF_MS, 1000 * Math.pow(2, Math.max(0, failures - 1)));
  }

  // What site.json asks for: {mode: "download"} (no file, or no "record"),
  // {mode: "post", url}, {mode: "message", origin}, each with `once`. A file
  // that makes no sense throws an Error whose message the page shows.
  function siteSettings(text, base) {
    if (text === null) return { mode: "download", once: false };
    let site;
    try {
      site = JSON.parse(text);
    } catch (e) {
      throw new Error("Soubor site.json neni platny JSON.");
    }
    if (site === null || typeof site !== "object" || Array.isArray(site)) {
      throw new Error("Soubor site.json musi obsahovat objekt.");
    }
    const record = site.record;
    if (record === undefined) return { mode: "download", once: false };
    if (record === null || typeof record !== "object" || Array.isArray(record)) {
      throw new Error("V souboru site.json musi byt \"record\" objekt.");
    }
    for (const key of Object.keys(record)) {
      if (!["post", "message", "once"].includes(key)) {
        throw new Error("V souboru site.json je neznama volba \"" + key + "\".");
      }
    }
    if ("once" in record && typeof record.once !== "boolean") {
      throw new Error("V souboru site.json musi byt \"once\" true nebo false.");
    }
    const once = record.once === true;
    if ("post" in record && "message" in record) {
      throw new Error("V souboru site.json muze byt jen jedno z \"post\" a \"message\".");
    }
    if ("post" in record) {
      if (typeof record.post !== "string" || record.post === "") {
        throw new Error("V souboru site.json musi byt \"post\" adresa.");
      }
      let url;
      try {
        url = new URL(record.post, base);
      } catch (e) {
        throw new Error("Adresa \"post\" v souboru site.json neni platna.");
      }
      if (url.protocol !== "https:" && url.protocol !== "http:") {
        throw new Error("Adresa \"post\" v souboru site.json musi byt http nebo https.");
      }
      return { mode: "post", url: url.href, once };
    }
    if ("message" in record) {
      let origin;
      try {
        origin = new URL(record.message).origin;
      } catch (e) {
        origin = "null";
      }
      if (typeof record.message !== "string" || origin === "null" || origin !== record.message) {
        throw new Error("V souboru site.json musi byt \"message\" puvod stranky, napr. https://priklad.cz");
      }
      return { mode: "message", origin, once };
    }
    return { mode: "download", once };
  }

  // A run's record as kept: its lines in order (line i has seq i + 1) and
  // how many of them have been delivered.
  function newRun(run, candidate, started, now) {
    return { run, candidate, started, lines: [], sent: 0, ended: false, downloaded: false, at: now };
  }

  // Adds one line; a line whose seq is already there is a repeat and is
  // dropped. False when the line is out of order (never from the program).
  function addLine(rec, line, now) {
    let seq = 0;
    try {
      seq = JSON.parse(line).seq;
    } catch (e) {
      return false;
    }
    if (seq <= rec.lines.length) return true;  // a repeat
    if (seq !== rec.lines.length + 1) return false;
    rec.lines.push(line);
    rec.at = now;
    if (line.startsWith("{\"record\":\"end\"")) rec.ended = true;
    return true;
  }

  // The lines still to deliver, and what marks them delivered.
  function pending(rec) {
    return rec.lines.slice(rec.sent);
  }
  function delivered(rec, count) {
    rec.sent = Math.max(rec.sent, Math.min(rec.lines.length, count));
  }

  // Whether a kept record may go: delivered whole (post and message), or
  // for downloads once a newer one has been downloaded or it is too old.
  function mayDrop(rec, mode, now, newestDownload) {
    if (now - rec.at > KEEP_MS) return true;
    if (mode === "download") {
      return rec.ended && newestDownload !== null && newestDownload > rec.at && rec.downloaded;
    }
    return rec.ended && rec.sent === rec.lines.length;
  }

  // The download's file name: the candidate and the start, safe anywhere.
  function fileName(rec) {
    const who = (rec.candidate || "bez-id").normalize("NFD").replace(/[\u0300-\u036f]/g, "")
      .replace(/[^A-Za-z0-9._-]+/g, "-").replace(/^-+|-+$/g, "").slice(0, 40) || "bez-id";
    const when = (rec.started || "").replace(/[:]/g, "-").replace(/[^0-9TZ-]/g, "");
    return "dozovu-" + who + "-" + when + ".jsonl";
  }

  const pure = { backoff, siteSettings, newRun, addLine, pending, delivered, mayDrop, fileName, KEEP_MS };
  if (typeof module !== "undefined" && module.exports) module.exports = pure;
  if (typeof window === "undefined") return;

  // --- The page's side ---------------------------------------------------

  const storage = (() => {
    try {
      const s = window.localStorage;
      s.setItem("dozovu.probe", "1");
      s.removeItem("dozovu.probe");
      return s;
    } catch (e) {
      return null;  // storage off: the record lives in the page alone
    }
  })();
  const memory = new Map();

  function load(key) {
    if (storage) {
      const text = storage.getItem(key);
      return text === null ? null : JSON.parse(text);
    }
    return memory.has(key) ? JSON.parse(memory.get(key)) : null;
  }
  function save(key, value) {
    const text = JSON.stringify(value);
    if (storage) {
      storage.setItem(key, text);  // throws when the storage is full
    } else {
      memory.set(key, text);
    }
  }
  function drop(key) {
    if (storage) storage.removeItem(key); else memory.delete(key);
  }
  function runKeys() {
    const keys = storage ? Object.keys(storage) : [...memory.keys()];
    return keys.filter((k) => k.startsWith(RUN_PREFIX));
  }

  let site = { mode: "download", once: false };
  let current = null;       // the run under way: its record
  let lastLine = null;      // what to add should the page be left mid-run
  let failures = 0;         // post: failed attempts in a row
  let retryTimer = 0;
  let sending = false;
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
  }

  function keep(rec) {
    save(RUN_PREFIX + rec.run, rec);
  }
  // A run's record as kept: the one under way lives in the page too.
  function recordOf(run) {
    return current && current.run === run ? current : load(RUN_PREFIX + run);
  }

  // post: every pending line of every kept run, oldest first, one request
  // per run; a run's lines are marked delivered only after a 2xx.
  function sendPending() {
    if (site.mode !== "post" || sending) return;
    const recs = runKeys().map((k) => recordOf(k.slice(RUN_PREFIX.length)))
      .filter((r) => r && pending(r).length > 0).sort((a, b) => a.at - b.at);
    if (recs.length === 0) return;
    const rec = recs[0];
    const lines = pending(rec);
    const upTo = rec.lines.length;
    sending = true;
    fetch(site.url, {
      method: "POST",
      body: lines.join("\n") + "\n",
      headers: { "Content-Type": "text/plain;charset=utf-8" },
      keepalive: true,
      credentials: "omit",
    }).then((response) => {
      sending = false;
      if (!response.ok) throw new Error("status " + response.status);
      failures = 0;
      const kept = recordOf(rec.run) || rec;
      delivered(kept, upTo);
      if (mayDrop(kept, "post", Date.now(), null)) drop(RUN_PREFIX + kept.run); else keep(kept);
      sendPending();
    }).catch(() => {
      sending = false;
      failures += 1;
      clearTimeout(retryTimer);
      retryTimer = setTimeout(sendPending, backoff(failures));
    });
  }

  function passPending() {
    if (site.mode !== "message") return;
    for (const key of runKeys()) {
      const rec = recordOf(key.slice(RUN_PREFIX.length));
      if (!rec) continue;
      for (const line of pending(rec)) window.parent.postMessage(line, site.origin);
      delivered(rec, rec.lines.length);
      if (mayDrop(rec, "message", Date.now(), null)) drop(key); else keep(rec);
    }
  }

  function deliver() {
    if (site.mode === "post") sendPending();
    if (site.mode === "message") passPending();
  }

  // download: a link that saves a run's record, beside the line to start
  // again (or, for records of earlier visits, in a line of their own).
  function downloadLink(rec) {
    const a = document.createElement("a");
    a.textContent = "Ulozit zaznam behu (" + (rec.candidate || "bez ID") + ", " + rec.started + ")";
    a.href = "#";
    a.className = "record-download";
    a.addEventListener("click", (e) => {
      e.preventDefault();
      const kept = recordOf(rec.run) || rec;
      const blob = new Blob([kept.lines.join("\n") + "\n"], { type: "application/x-ndjson" });
      const url = URL.createObjectURL(blob);
      const save = document.createElement("a");
      save.href = url;
      save.download = fileName(kept);
      document.body.appendChild(save);
      save.click();
      save.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      kept.downloaded = true;
      keep(kept);
      // The page cannot know the file was saved: older records go once a
      // newer one has been downloaded.
      const now = Date.now();
      for (const key of runKeys()) {
        const other = load(key);
        if (other && other.run !== kept.run && mayDrop(other, "download", now, kept.at)) drop(key);
      }
    });
    return a;
  }

  function offerEarlier() {
    if (site.mode !== "download") return;
    const recs = runKeys().map((k) => load(k)).filter((r) => r && !r.downloaded);
    if (recs.length === 0) return;
    offered.id = "record-offer";
    offered.className = "record-offer";
    offered.replaceChildren(document.createTextNode("Neulozene zaznamy z drivejska: "));
    for (const rec of recs) {
      offered.appendChild(downloadLink(rec));
      offered.appendChild(document.createTextNode(" "));
    }
    document.body.appendChild(offered);
  }

  function tidy() {
    const now = Date.now();
    for (const key of runKeys()) {
      const rec = load(key);
      if (!rec || now - rec.at > KEEP_MS) drop(key);
    }
  }

  function candidateOfAddress() {
    const id = new URLSearchParams(location.search).get("candidate");
    return id === null ? null : id;
  }

  window.dozovuRecord = {
    // Reads the site's file and what earlier visits left; false when the
    // page shows a message instead of the test.
    async ready() {
      let text = null;
      if (location.protocol !== "file:") {
        try {
          const response = await fetch("site.json", { cache: "no-store", credentials: "same-origin" });
          if (response.ok) text = await response.text();
          else if (response.status !== 404) throw new Error("status " + response.status);
        } catch (e) {
          notice("Soubor site.json nelze precist (" + e.message + "). Test se nespusti.");
          return false;
        }
      }
      try {
        site = siteSettings(text, location.href);
      } catch (e) {
        notice(e.message + " Test se nespusti.");
        return false;
      }
      if (site.mode === "message" && window.parent === window) site = { mode: "download", once: site.once };
      tidy();
      const candidate = candidateOfAddress();
      if (site.once && candidate !== null && load(DONE_PREFIX + candidate) !== null) {
        notice("Test pro toto ID uz byl v tomto prohlizeci dokoncen.");
        return false;
      }
      deliver();
      offerEarlier();
      return true;
    },
    candidate: candidateOfAddress,
    viewport() {
      return [document.documentElement.clientWidth, document.documentElement.clientHeight];
    },
    refuse(text) {
      notice(text);
    },
    begin(run, candidate, started) {
      current = newRun(run, candidate, started, Date.now());
      keep(current);
    },
    // One line of the run under way; false when it could not be kept.
    append(line) {
      if (!current) return false;
      if (!addLine(current, line, Date.now())) return false;
      try {
        keep(current);
      } catch (e) {
        // The storage is full: the run keeps no more, and says so.
        notice("Zaznam behu nelze ulozit: uloziste prohlizece je plne.");
        return false;
      }
      if (current.ended) {
        lastLine = null;
        const how = (() => { try { return JSON.parse(line).how; } catch (e) { return ""; } })();
        if (site.once && current.candidate !== null && (how === "finished" || how === "time-out")) {
          save(DONE_PREFIX + current.candidate, { run: current.run, at: Date.now() });
        }
        if (site.mode === "download") {
          // Beside the grid, where the line to start again comes later.
          const line = document.createElement("p");
          line.id = "record-line";
          line.className = "record-line";
          const link = downloadLink(current);
          link.id = "record-download";
          line.appendChild(link);
          const again = document.getElementById("again");
          if (again) again.before(line); else document.body.appendChild(line);
          document.body.classList.add("recorded");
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
    // For the tests: the kept records.
    kept() {
      return runKeys().map((k) => load(k));
    },
  };

  // The page is left mid-run: the prepared line goes to the storage now,
  // synchronously, to be delivered at the next visit (or at once, if the
  // request can still leave).
  let leftAt = -1;  // where the line for a page left was added
  window.addEventListener("pagehide", () => {
    if (!current || current.ended || lastLine === null) return;
    if (addLine(current, lastLine, Date.now())) {
      leftAt = current.lines.length;
      try { keep(current); } catch (e) { /* full: nothing more to do */ }
      deliver();
    }
  });
  // Back from the browser's page cache: the run goes on, so the line for a
  // page left is taken back if it has not gone out yet.
  window.addEventListener("pageshow", (e) => {
    if (!e.persisted || !current || leftAt < 0) return;
    if (current.lines.length === leftAt && current.sent < leftAt) {
      current.lines.pop();
      current.ended = false;
      try { keep(current); } catch (err) { /* as before */ }
    }
    leftAt = -1;
  });
})();
