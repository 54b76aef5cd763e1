// Keys, touch keys and typed text into the page's event queue. The keys are
// the terminal's where the browser can spare them; the browser keeps Ctrl+C
// (copy), Ctrl+F, Ctrl+P, Ctrl+L, Ctrl+D, Tab and F1, and the page keeps F2
// for itself (it reads the time left). Typed text in the answer box (the
// soft keyboard, a paste, an input method) is cut to what an answer can
// hold, so no handler loops over a huge paste. The keys' numbers are the
// program's (contract.js).
"use strict";

window.dozovuInput = (function () {
  const contract = window.dozovuContract;
  const EXT = contract.EXTENDED;
  const S = contract.SCAN;
  const K = contract.KEYS;

  const SCAN = {
    ArrowUp: S.UP, ArrowDown: S.DOWN, ArrowLeft: S.LEFT, ArrowRight: S.RIGHT,
    Home: S.HOME, End: S.END, PageUp: S.PAGE_UP, PageDown: S.PAGE_DOWN, Insert: S.INSERT, Delete: S.DELETE,
  };
  for (let n = 3; n <= 10; ++n) SCAN["F" + n] = S.F1 + n - 1;  // F1 and F2 are the browser's and the page's
  const CONTROL = { Enter: K.ENTER, Backspace: K.BACKSPACE, Escape: K.ESCAPE };
  // Ctrl with these letters stays the browser's; Ctrl+Z would suspend in a
  // terminal, which a page cannot (hiding the tab pauses).
  const BROWSER_CTRL = new Set(["c", "d", "f", "l", "p", "z"]);
  const CTRL_S = 19;  // the pause key, as at the terminal
  const TOUCH_KEYS = {
    up: EXT + S.UP, down: EXT + S.DOWN, home: EXT + S.HOME, end: EXT + S.END,
    enter: K.ENTER, backspace: K.BACKSPACE, space: K.SPACE, pause: contract.EVENTS.PAUSE,
  };
  const TIME_KEY = "F2";
  const ANSWER_MAX = 80;  // an answer never passes column 80
  let cut = 0;            // typed characters cut off

  function eventOfKey(e) {
    if (e.metaKey) return null;  // the system's own shortcuts
    const k = e.key;
    if (k === "Pause") return contract.EVENTS.PAUSE;
    if (e.ctrlKey && !e.altKey) {
      if (k.length === 1 && /[a-z]/i.test(k)) {
        const letter = k.toLowerCase();
        if (BROWSER_CTRL.has(letter)) return null;
        const code = letter.charCodeAt(0) - 96;
        return code === CTRL_S ? contract.EVENTS.PAUSE : code;
      }
      return null;
    }
    if (e.altKey && !e.ctrlKey) return null;
    if (k in SCAN) return EXT + SCAN[k];
    if (k in CONTROL) return CONTROL[k];
    if (k.length > 0 && [...k].length === 1) return typedEvent(k);
    return null;
  }

  // A character typed: its byte where the screen has its glyph, else (a
  // letter such as ě the screen lacks) its code point negated (the
  // contract's TYPED), which the program shows as the letter without its
  // mark and keeps as typed; null for a character neither way.
  function typedEvent(ch) {
    const b = dozovuGrid.byteOf(ch);
    if (b !== undefined) return b;
    const cp = ch.codePointAt(0);
    return cp >= 0x80 ? contract.TYPED * cp : null;
  }

  let answer;
  let mirrored;
  // What the answer box shows: the program's typed text once it tells it.
  let answerText = "";

  // Characters of `text` into the queue, at most what an answer holds.
  function feed(text) {
    let n = 0;
    for (const ch of text) {
      if (n === ANSWER_MAX) {
        cut += [...text].length - n;
        break;
      }
      const event = typedEvent(ch);
      if (event !== null) dozovuEvents.push(event);
      ++n;
    }
  }

  // The box's text after an edit the page did not make itself (a soft
  // keyboard, a paste): what was added is typed; anything else first clears
  // the answer (Backspace clears it whole, as on the grid).
  function takeTyped() {
    const now = answer.value.length > 4 * ANSWER_MAX ? answer.value.slice(0, 4 * ANSWER_MAX) : answer.value;
    if (answer.value.length > now.length) cut += answer.value.length - now.length;
    const told = dozovuPage.observed();
    const base = told ? answerText : "";
    if (now.startsWith(base)) {
      feed(now.slice(base.length));
    } else {
      dozovuEvents.push(K.BACKSPACE);
      feed(now);
    }
    // Until the program tells its text, the box stays empty between edits.
    answer.value = told ? answerText : "";
  }

  function setAnswerText(text) {
    answerText = text;
    if (answer.value !== text) answer.value = text;
    if (mirrored.textContent !== text) mirrored.textContent = text;
  }

  // The answer field opens or closes: on a touch screen the input (and so
  // the soft keyboard), elsewhere the mirror's text box, for screen readers.
  function showAnswer(open) {
    const coarse = dozovuFit.coarse();
    answer.classList.toggle("open", open);
    mirrored.hidden = !open || coarse;
    const box = coarse ? answer : mirrored;
    if (open) {
      if (document.activeElement !== box) box.focus({ preventScroll: true });
    } else if (document.activeElement === answer || document.activeElement === mirrored) {
      document.activeElement.blur();
    }
  }

  // Without the program's word on fields, the visible cursor says one is
  // open (for the soft keyboard; a screen reader has nothing to read then).
  function cursorMoved() {
    if (dozovuPage.observed() || !dozovuFit.coarse()) return;
    showAnswer(dozovuGrid.cursor() !== null && !dozovuPage.ended());
  }

  function init() {
    answer = document.getElementById("answer");
    mirrored = document.getElementById("sr-answer");
    answer.maxLength = ANSWER_MAX;
    // A paste where no input takes it (the mirror's text box): typed, cut.
    mirrored.addEventListener("paste", (e) => {
      e.preventDefault();
      const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
      feed(text.length > 4 * ANSWER_MAX ? text.slice(0, 4 * ANSWER_MAX) : text);
      if (text.length > 4 * ANSWER_MAX) cut += text.length - 4 * ANSWER_MAX;
    });

    document.addEventListener("keydown", (e) => {
      if (dozovuPage.ended()) return;  // the link to start again takes Enter
      if (e.isComposing) return;
      if (e.key === TIME_KEY && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        dozovuA11y.readTime();
        return;
      }
      const event = eventOfKey(e);
      if (event === null) return;
      e.preventDefault();
      dozovuEvents.push(event);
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
      dozovuEvents.push(TOUCH_KEYS[button.dataset.key]);
    });
    keys.addEventListener("click", (e) => {
      const button = e.target.closest("button");
      if (!button) return;
      if (pressed === button) {
        pressed = null;
        return;
      }
      dozovuEvents.push(TOUCH_KEYS[button.dataset.key]);
    });

    // A tap on the grid leaves the focus where it is (the mirror's list, say),
    // and brings the soft keyboard back in an answer field.
    document.getElementById("display").addEventListener("pointerdown", (e) => {
      e.preventDefault();
      if (dozovuFit.coarse() && answer.classList.contains("open") && !dozovuPage.ended()) {
        answer.focus({ preventScroll: true });
      }
    });

    document.addEventListener("visibilitychange", () => {
      dozovuEvents.push(document.hidden ? contract.EVENTS.HIDDEN : contract.EVENTS.VISIBLE);
    });
    if (document.hidden) dozovuEvents.push(contract.EVENTS.HIDDEN);
  }

  return Object.freeze({
    init, eventOfKey, setAnswerText, showAnswer, cursorMoved,
    cut: () => cut,
  });
})();
