// What the page says beside the grid, from what the program tells it
// (observe), never from the grid's text: for screen readers a mirror of the
// screen (the item's header with the time left and its question as text, a
// listbox of the choices with the highlighted one selected, the answer box,
// each described by the group's task) and a polite live region, which says
// what one step of the program showed at once (a group's introduction with
// its first item); for everyone a line below the grid (a pause and how it
// ends, the pause keys under the instructions, the link to start again),
// the document title while paused, and a ring where the keyboard's focus
// is. The grid itself is hidden from assistive technology. The line's
// #result is the record's (record.js): what became of the result.
"use strict";

window.dozovuA11y = (function () {
  const TITLE = document.title || "DO-ZOVU";
  let head, intro, text, list, go, announcer, lineText, again;
  let screen = null;   // the last screen event
  let entries = [];    // the open list's entries
  let selected = 0;    // 1-based
  let clock = null;    // {minutes, seconds}
  let held = "";
  let goKey = 13;

  // The live region: what one step of the program says comes as one
  // announcement (a task's words run before the screen reader reads any);
  // the same words twice in a row are said again.
  let pending = [];
  function announce(words) {
    words = words.replace(/\s+/g, " ").trim();
    if (!words) return;
    if (pending.length === 0) queueMicrotask(flush);
    pending.push(words);
  }
  function flush() {
    const words = pending.join(" ");
    pending = [];
    if (!announcer) return;
    announcer.textContent = announcer.textContent === words ? words + "\u00a0" : words;
  }

  function lines(paragraphs, into = text) {
    into.replaceChildren(...paragraphs.filter((p) => p.trim() !== "").map((p) => {
      const el = document.createElement("p");
      el.textContent = p.trim();
      return el;
    }));
  }

  const strings = (value) => (Array.isArray(value) ? value.map(String) : []);
  const sentence = (items) => items.map((l) => l.trim()).filter(Boolean).join(" ");

  function setHead(words) {
    if (head.textContent !== words) head.textContent = words;
  }

  // An item's heading: its number and, once the countdown runs, the time.
  function itemHead() {
    return "Otazka " + screen.item + " z 80" + (clock ? ", zbyva " + clock.minutes + " min" : "");
  }

  // The line below the grid: the pause first, then the screen's own hint.
  function setLine() {
    const where = dozovuFit.beside() ? "vedle obrazovky" : "pod obrazovkou";
    let words = "";
    if (held === "pause-key") {
      words = dozovuFit.coarse()
        ? "Test je pozastaven. Pokracujte klepnutim na kteroukoli klavesu " + where + "."
        : "Test je pozastaven. Pokracujte stiskem kterekoli klavesy.";
    } else if (held === "hidden") {
      words = "Test stoji, dokud je stranka skryta.";
    } else if (screen && screen.name === "instructions") {
      words = dozovuFit.coarse()
        ? "Pauzu v tomto prohlizeci zapne tlacitko Pauza " + where + " (nebo Ctrl+S ci klavesa Pause)."
        : "Pauzu v tomto prohlizeci zapne Ctrl+S nebo klavesa Pause.";
    }
    if (lineText.textContent !== words) lineText.textContent = words;
  }

  function focus(el) {
    if (document.activeElement !== el) el.focus({ preventScroll: true });
  }

  // The key that leaves a screen without a list or a field.
  const GO = { title: 13, instructions: 13, rating: 32, farewell: 13, goodbye: 13 };
  const WORDS = {
    title: ["DO-ZOVU", "Test inteligence. Pokracujte klavesou Enter."],
    menu: ["DO-ZOVU", ""],
    instructions: ["Pokyny", "DO-ZOVU obsahuje 80 otazek. Na zodpovezeni techto 80 otazek mate pouze 40 minut, " +
        "to je zhruba pul minuty na jednu otazku. Pokud pri prubehu testu potrebujete program zastavit, " +
        "stlacte klavesu PAUSE (v prohlizeci take Ctrl+S). Po precteni stlacte ENTER."],
    farewell: ["Konec testu", "Dekujeme. Program ukoncite kteroukoli klavesou."],
    goodbye: ["Konec programu", "Dekuji a tesim se na dalsi spolupraci"],
  };

  function onScreen(e) {
    screen = e;
    list.hidden = true;
    go.hidden = true;
    dozovuInput.showAnswer(false);
    const name = e.name;
    let say = "";
    // A group's introduction, its task, stays above its items' questions.
    if (name === "intro") lines(strings(e.lines), intro);
    else if (name !== "item") lines([], intro);
    if (name === "item") {
      setHead(itemHead());
      const q = strings(e.question);
      lines(q);
      say = "Otazka " + e.item + ". " + sentence(q);
    } else if (name === "intro") {
      setHead("Skupina " + e.group);
      lines([]);
      say = "Skupina " + e.group + ". " + sentence(strings(e.lines));
    } else if (name === "rating") {
      setHead("Hodnoceni");
      const l = strings(e.lines);
      if (Number.isFinite(e.score) && Number.isFinite(e.percentage)) {
        l.unshift("Spravnych odpovedi: " + e.score + " z 80, to je " + e.percentage + " %.");
      }
      lines(l);
      say = "Hodnoceni. " + sentence(l);
    } else if (name === "time-out") {
      setHead("Cas vyprsel");
      lines(["Nestihl jsi to."]);
      say = "Cas vyprsel.";
    } else {
      const words = WORDS[name] || ["DO-ZOVU", ""];
      setHead(words[0]);
      lines([words[1]]);
      say = words[0] + ". " + words[1];
    }
    setLine();
    if (name in GO) {
      goKey = GO[name];
      go.hidden = false;
      focus(go);
    }
    announce(say);
  }

  const optionId = (k) => "sr-option-" + k;

  function onList(e) {
    entries = strings(e.entries);
    list.replaceChildren(...entries.map((t, i) => {
      const o = document.createElement("div");
      o.setAttribute("role", "option");
      o.id = optionId(i + 1);
      o.textContent = t.trim();
      return o;
    }));
    go.hidden = true;
    list.hidden = false;
    select(e.selected);
    focus(list);
    ringFollowsFocus();
  }

  function select(k) {
    const n = Number(k);
    if (!(n >= 1 && n <= entries.length)) return;
    selected = n;
    for (const o of list.children) o.setAttribute("aria-selected", o.id === optionId(n) ? "true" : "false");
    list.setAttribute("aria-activedescendant", optionId(n));
  }

  function onClock(e) {
    const m = Number(e.minutes);
    const s = Number(e.seconds);
    if (!Number.isFinite(m) || !Number.isFinite(s)) return;
    const before = clock ? clock.minutes : null;
    clock = { minutes: m, seconds: s };
    if (before !== m) {
      if (screen && screen.name === "item") setHead(itemHead());
      if (before !== null && before > m && (m === 10 || m === 5 || m === 1)) {
        announce("Zbyva " + m + (m === 1 ? " minuta." : " minut."));
      }
    }
  }

  function onHeld(e) {
    const cause = typeof e.cause === "string" ? e.cause : "";
    if (cause === held) return;
    const was = held;
    held = cause;
    setLine();
    document.title = cause === "pause-key" || cause === "hidden" ? "Pozastaveno - " + TITLE : TITLE;
    if (cause === "pause-key") announce(lineText.textContent);
    else if (cause === "" && was !== "") announce("Test pokracuje.");
  }

  function readTime() {
    announce(clock ? "Zbyva " + clock.minutes + " min " + clock.seconds + " s." : "Odpocet jeste nebezi.");
  }

  function finished(status) {
    dozovuInput.showAnswer(false);
    list.hidden = true;
    go.hidden = true;
    lineText.textContent = "";
    again.textContent = status === null ? "Program se zastavil chybou. Spustit test znovu"
      : "Program skoncil. Spustit test znovu";
    again.hidden = false;
    document.title = TITLE;
    focus(again);
  }

  function observe(e) {
    switch (e.type) {
      case "screen": onScreen(e); break;
      case "list": onList(e); break;
      case "select": select(e.selected); break;
      case "field":
        dozovuInput.setAnswerText(typeof e.text === "string" ? e.text : "");
        list.hidden = true;
        go.hidden = true;
        dozovuInput.showAnswer(true);
        break;
      case "typed": dozovuInput.setAnswerText(typeof e.text === "string" ? e.text : ""); break;
      case "closed":
        list.hidden = true;
        dozovuInput.showAnswer(false);
        break;
      case "clock": onClock(e); break;
      case "held": onHeld(e); break;
      default: break;
    }
  }

  // The ring on the grid: around the list while the listbox has the focus,
  // around the grid for the mirror's other controls.
  function ringFollowsFocus() {
    dozovuGrid.placeRing(document.activeElement === list);
  }

  function init() {
    head = document.getElementById("sr-head");
    intro = document.getElementById("sr-intro");
    text = document.getElementById("sr-text");
    list = document.getElementById("sr-list");
    go = document.getElementById("sr-go");
    announcer = document.getElementById("announce");
    lineText = document.getElementById("line-text");
    again = document.getElementById("again-link");

    // A click on an option (a pointer, a screen reader) selects it, with
    // the keys the list takes.
    list.addEventListener("click", (e) => {
      const o = e.target.closest('[role="option"]');
      if (!o || !selected) return;
      dozovuTap.choose(Number(o.id.slice(optionId("").length)));
      list.focus({ preventScroll: true });
    });
    let keyed = false;
    go.addEventListener("keydown", () => { keyed = true; });
    go.addEventListener("keyup", () => { keyed = false; });
    go.addEventListener("click", () => {
      if (keyed) return;  // the key itself went to the program already
      dozovuEvents.push(goKey);
    });
    document.getElementById("mirror").addEventListener("focusin", ringFollowsFocus);

    again.addEventListener("click", (e) => {
      e.preventDefault();
      location.reload();
    });
  }

  return Object.freeze({ init, observe, announce, readTime, finished });
})();
