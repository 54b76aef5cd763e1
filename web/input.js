// Keys, touch and typed text into the page's event queue. The keys are the
// terminal's where the browser can spare them; the browser keeps Ctrl+C
// (copy), Ctrl+F, Ctrl+P, Ctrl+L, Ctrl+D, Tab and F1, and the page keeps F2
// for itself (it reads the time left). Typed text in the answer box (the
// soft keyboard, a paste, an input method) is cut to what an answer can
// hold, so no handler loops over a huge paste.
"use strict";

(function () {
  const site = window.dozovuSite;
  const EXT = site.EXTENDED;

  const SCAN = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
    Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  const CONTROL = { Enter: 13, Backspace: 8, Escape: 27 };
  // Ctrl with these letters stays the browser's; Ctrl+Z would suspend in a
  // terminal, which a page cannot (hiding the tab pauses).
  const BROWSER_CTRL = new Set(["c", "d", "f", "l", "p", "z"]);
  const TOUCH_KEYS = {
    up: EXT + 72, down: EXT + 80, home: EXT + 71, end: EXT + 79,
    enter: 13, backspace: 8, space: 32, pause: site.PAUSE,
  };
  site.TIME_KEY = "F2";
  const ANSWER_MAX = 80;  // an answer never passes column 80
  site.cut = 0;           // typed characters cut off

  site.eventOfKey = function (e) {
    if (e.metaKey) return null;  // the system's own shortcuts
    const k = e.key;
    if (k === "Pause") return site.PAUSE;
    if (e.ctrlKey && !e.altKey) {
      if (k.length === 1 && /[a-z]/i.test(k)) {
        const letter = k.toLowerCase();
        if (BROWSER_CTRL.has(letter)) return null;
        const code = letter.charCodeAt(0) - 96;
        return code === 19 ? site.PAUSE : code;
      }
      return null;
    }
    if (e.altKey && !e.ctrlKey) return null;
    if (k in SCAN) return EXT + SCAN[k];
    if (k in CONTROL) return CONTROL[k];
    if (k.length > 0 && [...k].length === 1) return typedEvent(k);
    return null;
  };

  // A character typed: its byte where the screen has its glyph, else (a
  // letter such as ě the screen lacks) its code point negated, which the
  // program shows as the letter without its mark and keeps as typed; null
  // for a character neither way.
  function typedEvent(ch) {
    const b = site.byteOf.get(ch);
    if (b !== undefined) return b;
    const cp = ch.codePointAt(0);
    return cp >= 0x80 ? -cp : null;
  }

  let answer;
  let mirrored;
  // What the answer box shows: the program's typed text once it tells it.
  site.answerText = "";

  // Characters of `text` into the queue, at most what an answer holds.
  function feed(text) {
    let n = 0;
    for (const ch of text) {
      if (n === ANSWER_MAX) {
        site.cut += [...text].length - n;
        break;
      }
      const event = typedEvent(ch);
      if (event !== null) site.push(event);
      ++n;
    }
  }

  // The box's text after an edit the page did not make itself (a soft
  // keyboard, a paste): what was added is typed; anything else first clears
  // the answer (Backspace clears it whole, as on the grid).
  function takeTyped() {
    const now = answer.value.length > 4 * ANSWER_MAX ? answer.value.slice(0, 4 * ANSWER_MAX) : answer.value;
    if (answer.value.length > now.length) site.cut += answer.value.length - now.length;
    const base = site.observed ? site.answerText : "";
    if (now.startsWith(base)) {
      feed(now.slice(base.length));
    } else {
      site.push(8);
      feed(now);
    }
    // Until the program tells its text, the box stays empty between edits.
    answer.value = site.observed ? site.answerText : "";
  }

  site.setAnswerText = function (text) {
    site.answerText = text;
    if (answer.value !== text) answer.value = text;
    if (mirrored.textContent !== text) mirrored.textContent = text;
  };

  // The answer field opens or closes: on a touch screen the input (and so
  // the soft keyboard), elsewhere the mirror's text box, for screen readers.
  site.showAnswer = function (open) {
    answer.classList.toggle("open", open);
    mirrored.hidden = !open || site.coarse;
    const box = site.coarse ? answer : mirrored;
    if (open) {
      if (document.activeElement !== box) box.focus({ preventScroll: true });
    } else if (document.activeElement === answer || document.activeElement === mirrored) {
      document.activeElement.blur();
    }
  };

  // Without the program's word on fields, the visible cursor says one is
  // open (for the soft keyboard; a screen reader has nothing to read then).
  site.cursorMoved = function () {
    if (site.observed || !site.coarse) return;
    site.showAnswer(site.cursor !== null && !site.ended);
  };

  site.initInput = function () {
    answer = document.getElementById("answer");
    mirrored = document.getElementById("sr-answer");
    answer.maxLength = ANSWER_MAX;
    // A paste where no input takes it (the mirror's text box): typed, cut.
    mirrored.addEventListener("paste", (e) => {
      e.preventDefault();
      const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
      feed(text.length > 4 * ANSWER_MAX ? text.slice(0, 4 * ANSWER_MAX) : text);
      if (text.length > 4 * ANSWER_MAX) site.cut += text.length - 4 * ANSWER_MAX;
    });

    document.addEventListener("keydown", (e) => {
      if (site.ended) return;  // the link to start again takes Enter
      if (e.isComposing) return;
      if (e.key === site.TIME_KEY && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        if (site.readTime) site.readTime();
        return;
      }
      const event = site.eventOfKey(e);
      if (event === null) return;
      e.preventDefault();
      site.push(event);
    });

    answer.addEventListener("input", (e) => {
      if (!e.isComposing) takeTyped();  // a word being composed comes whole at its end
    });
    answer.addEventListener("compositionend", takeTyped);

    // Touch keys act on the press; a click without a pointer (a screen
    // reader, a keyboard) acts too.
    const keys = document.getElementById("keys");
    let pressed = null;
    keys.addEventListener("pointerdown", (e) => {
      const button = e.target.closest("button");
      if (!button) return;
      e.preventDefault();  // keeps the focus (and the soft keyboard) in place
      pressed = button;
      site.push(TOUCH_KEYS[button.dataset.key]);
    });
    keys.addEventListener("click", (e) => {
      const button = e.target.closest("button");
      if (!button) return;
      if (pressed === button) {
        pressed = null;
        return;
      }
      site.push(TOUCH_KEYS[button.dataset.key]);
    });

    // A tap on the grid brings the soft keyboard back in an answer field.
    document.getElementById("display").addEventListener("pointerdown", () => {
      if (site.coarse && answer.classList.contains("open") && !site.ended) answer.focus({ preventScroll: true });
    });

    document.addEventListener("visibilitychange", () => {
      site.push(document.hidden ? site.HIDDEN : site.VISIBLE);
    });
    if (document.hidden) site.push(site.HIDDEN);
  };
})();
