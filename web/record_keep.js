// A run's record as the page keeps it: its lines in order with what has
// been delivered, when a kept record may go, the download's name, and the
// browser's storage under it. The page holds every record in memory and
// delivers from there; the storage is the safety net for a reload or a
// crash, and a storage that refuses a write (full, or off) only puts that
// net at risk, never the delivery. The pure parts are shared with the unit
// tables under node.
"use strict";

(function (root) {
  const parts = root.dozovuRecordParts || (root.dozovuRecordParts = {});

  const KEEP_MS = 30 * 24 * 3600 * 1000;

  // A run's record: its lines (line i has seq i + 1), how many of them have
  // been delivered, whether the receiver refused them for good (its status).
  function newRun(run, candidate, started, now) {
    return { run, candidate, started, lines: [], sent: 0, ended: false, downloaded: false, at: now,
      refused: null };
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

  // How many of `lines` go in one request: as many as fit in `maxBytes` of
  // body (a line and its newline each), at least one.
  function batchOf(lines, maxBytes) {
    let bytes = 0;
    let n = 0;
    for (const line of lines) {
      bytes += new TextEncoder().encode(line).length + 1;
      if (n > 0 && bytes > maxBytes) break;
      ++n;
    }
    return n;
  }

  // Whether a kept record may go: delivered whole (post and message), or
  // for downloads (and records a receiver refused, which only a download
  // can hand on) once a newer one has been downloaded or it is too old.
  function mayDrop(rec, mode, now, newestDownload) {
    if (now - rec.at > KEEP_MS) return true;
    if (mode === "download" || (rec.refused !== null && rec.refused !== undefined)) {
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

  // What of a record goes to the storage (the rest is the page's own).
  function stored(rec) {
    const { run, candidate, started, lines, sent, ended, downloaded, at, refused } = rec;
    return { run, candidate, started, lines, sent, ended, downloaded, at, refused: refused ?? null };
  }

  // The browser's storage, or a stand-in that keeps nothing where the page
  // may not use it. save() tells whether the write was taken.
  function makeStore(win) {
    let storage = null;
    try {
      storage = win.localStorage;
      storage.getItem("dozovu.probe");
    } catch (e) {
      storage = null;  // storage off: the records live in the page alone
    }
    return {
      load(key) {
        if (!storage) return null;
        try {
          const text = storage.getItem(key);
          return text === null ? null : JSON.parse(text);
        } catch (e) {
          return null;  // unreadable: as if not there
        }
      },
      save(key, value) {
        if (!storage) return false;
        try {
          storage.setItem(key, JSON.stringify(value));
          return true;
        } catch (e) {
          return false;  // full: the old copy, if any, stays as it was
        }
      },
      drop(key) {
        if (!storage) return;
        try {
          storage.removeItem(key);
        } catch (e) {
          // nothing to do: it goes at its thirty days
        }
      },
      keys(prefix) {
        if (!storage) return [];
        try {
          return Object.keys(storage).filter((k) => k.startsWith(prefix));
        } catch (e) {
          return [];
        }
      },
    };
  }

  const pure = { newRun, addLine, pending, delivered, batchOf, mayDrop, fileName, stored, KEEP_MS };
  Object.assign(parts, pure, { makeStore });
  if (typeof module !== "undefined" && module.exports) module.exports = pure;
})(typeof window !== "undefined" ? window : globalThis);
