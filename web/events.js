// The queue of events for the program: keys (as the program numbers them)
// and the page's own events (the pause key, the tab hidden or shown, the
// grid too small or fitting again), numbered by contract.js. It holds at
// most the input gate's bound of keys, as the terminal's queue does; what
// comes beyond is dropped at once and counted, and so are keys while the
// grid is too small to be seen. The events a full queue never drops are the
// contract's too. The program takes them and waits for them (page.js).
"use strict";

window.dozovuEvents = (function () {
  const contract = window.dozovuContract;
  const kept = new Set(contract.KEPT);
  let queue = [];
  let head = 0;
  let dropped = 0;
  let wake = null;
  let timer = 0;
  let ended = false;
  let unseen = false;  // between TOO_SMALL and FITS

  function push(event) {
    if (ended) return;
    if (event === contract.EVENTS.TOO_SMALL) unseen = true;
    if (event === contract.EVENTS.FITS) unseen = false;
    if (!kept.has(event)) {
      if (unseen) return;  // the grid is not there to be answered
      if (queue.length - head >= contract.QUEUE_LIMIT) {
        ++dropped;
        return;
      }
    }
    queue.push(event);
    if (wake) {
      const w = wake;
      wake = null;
      clearTimeout(timer);
      w();
    }
  }

  // The next event, or -1.
  function take() {
    if (head >= queue.length) return -1;
    const e = queue[head++];
    if (head === queue.length) {
      queue = [];
      head = 0;
    }
    return e;
  }

  // Resolves once an event is queued or at `deadline` (performance.now()
  // time; none when negative).
  function wait(deadline) {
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
  }

  // Wakes the program's wait without an event, to look at what the page
  // has to tell it (the site's settings read, page.js).
  function nudge() {
    if (!wake) return;
    const w = wake;
    wake = null;
    clearTimeout(timer);
    w();
  }

  // The program has ended: nothing more is queued.
  function end() {
    ended = true;
    queue = [];
    head = 0;
  }

  return Object.freeze({
    push,
    take,
    wait,
    nudge,
    end,
    waiting: () => queue.length - head,
    stats: () => ({ waiting: queue.length - head, dropped }),
    unseen: () => unseen,
  });
})();
