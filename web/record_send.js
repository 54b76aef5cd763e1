// Delivery of the record's lines and the class server's heartbeats:
// posting (a deadline on every request, back-off after a failure, a
// refusal for good kept apart from a failure), passing lines to the
// embedding page only once its origin is known to be the one the site
// names, and the heartbeat that tells a class server where the run stands.
// The pure parts are shared with the unit tables under node.
"use strict";

(function (root) {
  // Needs record_keep.js loaded first (as index.html and the unit tables do).
  const parts = root.dozovuRecordParts || (root.dozovuRecordParts = {});
  const keep = parts;

  const MAX_BACKOFF_MS = 60000;
  const POST_DEADLINE_MS = 10000;  // a receiver that takes a request and never answers
  const MAX_BODY = 32 * 1024;      // well below a class server's 64 KiB and keepalive's quota
  const FAILING_AFTER = 3;         // failures in a row that the result line calls a failing receiver
  const BEAT_MS = 15000;
  const CAUSES = ["pause-key", "hidden", "too-small"];

  // How long to wait before the attempt after `failures` failed ones.
  function backoff(failures) {
    return Math.min(MAX_BACKOFF_MS, 1000 * Math.pow(2, Math.max(0, failures - 1)));
  }

  // Whether an answer says the receiver will never take these lines (a 4xx,
  // except those that ask to come back later).
  function refusedForGood(status) {
    return status >= 400 && status < 500 && status !== 408 && status !== 429;
  }

  // Posts the pending lines of one record at a time (o.next() gives the
  // oldest with lines to go), in batches of at most MAX_BODY bytes. After a
  // 2xx o.sent(rec, upTo); after a refusal for good o.refused(rec, status);
  // a failure (5xx, no answer in time, no network) waits and tries again.
  // o.changed() hears every change of the failures' count.
  function makePoster(o) {
    const later = o.setTimeout || setTimeout.bind(root);
    const cancel = o.clearTimeout || clearTimeout.bind(root);
    const send = o.fetch || fetch.bind(root);
    let inFlight = false;
    let failures = 0;
    let retry = 0;

    function failed() {
      failures += 1;
      o.changed();
      cancel(retry);
      retry = later(() => {
        retry = 0;
        kick(true);
      }, backoff(failures));
    }

    // Sends what is pending; while a back-off runs only when `now`.
    function kick(now = false) {
      if (inFlight || (retry !== 0 && !now)) return;
      const rec = o.next();
      if (!rec) return;
      const lines = keep.pending(rec);
      const count = keep.batchOf(lines, MAX_BODY);
      const upTo = rec.sent + count;
      const controller = new AbortController();
      const deadline = later(() => controller.abort(), POST_DEADLINE_MS);
      inFlight = true;
      send(o.url, {
        method: "POST",
        body: lines.slice(0, count).join("\n") + "\n",
        headers: { "Content-Type": "text/plain;charset=utf-8" },
        keepalive: true,
        credentials: "omit",
        cache: "no-store",
        signal: controller.signal,
      }).then((response) => {
        cancel(deadline);
        inFlight = false;
        if (response.ok) {
          const was = failures;
          failures = 0;
          cancel(retry);
          retry = 0;
          o.sent(rec, upTo);
          if (was !== 0) o.changed();
          kick();
        } else if (refusedForGood(response.status)) {
          o.refused(rec, response.status);
          kick();
        } else {
          failed();
        }
      }, () => {
        cancel(deadline);
        inFlight = false;
        failed();
      });
    }

    return { kick, failures: () => failures, failing: () => failures >= FAILING_AFTER };
  }

  // Whether lines may be passed to the embedding page: "ok" once its
  // origin is known to be `wanted`, "different" when it is known to be
  // another, "unknown" until it is known (`known` null).
  function originState(known, wanted) {
    if (known === null) return "unknown";
    return known === wanted ? "ok" : "different";
  }

  // The embedding page's origin where the browser tells it
  // (location.ancestorOrigins), else null: then the origin of a first
  // message from it counts.
  function parentOriginOf(loc) {
    const ancestors = loc.ancestorOrigins;
    return ancestors && ancestors.length > 0 ? String(ancestors[0]) : null;
  }

  // The pause a heartbeat tells: the one the program holds the run for,
  // with the page's own view of its visibility, which the program hears a
  // moment later (so that the heartbeat sent at a hide or show is right).
  function pauseOf(held, hidden, running) {
    let cause = CAUSES.includes(held) ? held : null;
    if (cause === "hidden" && !hidden) cause = null;
    if (cause === null && hidden && running) cause = "hidden";
    return cause;
  }

  // A heartbeat's body: {run, item, secondsLeft, pause}.
  function beatOf(s, hidden) {
    return {
      run: s.run ?? null,
      item: Number.isInteger(s.item) ? s.item : null,
      secondsLeft: s.clock ? s.clock.minutes * 60 + s.clock.seconds : null,
      pause: pauseOf(s.held, hidden, s.running),
    };
  }

  // Heartbeats to `url` about every BEAT_MS while the page is open and at
  // once when it is hidden or shown; best effort: answers and failures are
  // ignored. `state()` gives what beatOf takes.
  function startBeats(url, state, win) {
    const beat = (leaving) => {
      const body = JSON.stringify(beatOf(state(), win.document.hidden));
      win.fetch(url, {
        method: "POST",
        body,
        headers: { "Content-Type": "application/json" },
        keepalive: leaving,
        credentials: "omit",
        cache: "no-store",
      }).catch(() => {});
    };
    win.setInterval(() => beat(false), BEAT_MS);
    win.document.addEventListener("visibilitychange", () => beat(win.document.hidden));
    beat(false);
    return beat;
  }

  const pure = { backoff, refusedForGood, makePoster, originState, parentOriginOf, pauseOf, beatOf,
    POST_DEADLINE_MS, MAX_BODY, FAILING_AFTER, BEAT_MS };
  Object.assign(parts, pure, { startBeats });
  if (typeof module !== "undefined" && module.exports) module.exports = pure;
})(typeof window !== "undefined" ? window : globalThis);
