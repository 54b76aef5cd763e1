// What the page says beside the grid, from what the program tells it
// (observe), never from the grid's text: for screen readers a mirror of the
// screen (the item's header and question as text, a listbox of the choices
// with the highlighted one selected, the answer box) and a polite live
// region; for everyone a line below the grid (a pause and how it ends, the
// pause keys under the instructions, the link to start again) and the
// document title while paused. The grid itself is hidden from assistive
// technology.
"use strict";

(function () {
  const site = window.dozovuSite;
  const TITLE = document.title || "DO-ZOVU";
  let head, intro, text, list, go, announcer, lineText, again, answer;
  let screen = null;   // the last screen event
  let entries = [];    // the open list's entries
  let selected = 0;    // 1-based
  let clock = null;    // {minutes, seconds}
  let held = "";
  let goKey = 13;

  // The live region: the same words twice in a row are said again.
  site.announce = function (words) {
    if (!announcer) return;
    words = words.replace(/\s+/g, " ").trim();
    announcer.textContent = announcer.textContent === words ? words + "\u00a0" : words;
  };

  function lines(paragraphs, into = text) {
    into.replaceChildren(...paragraphs.filter((p) => p.trim() !== "").map((p) => {
      const el = document.createElement("p");
      el.textContent = p.trim();
      return el;
    }));
  }

  function timeWords(withSeconds) {
    if (!clock) return "";
    const m = clock.minutes;
    const s = clock.seconds;
    return "zbyva " + m + " min" + (withSeconds ? " " + s + " s" : "");
  }

  function setHead(words) {
    if (head.textContent !== words) head.textContent = words;
  }

  function itemHead() {
    return "Otazka " + screen.item + " z 80" + (clock ? ", " + timeWords(false) : "");
  }

  // The line below the grid: the pause first, then the screen's own hint.
  function setLine() {
    let words = "";
    if (held === "pause-key") {
      words = site.coarse
          ? "Test je pozastaven. Pokracujte klepnutim na kteroukoli klavesu pod obrazovkou."
          : "Test je pozastaven. Pokracujte stiskem kterekoli klavesy.";
    } else if (held === "hidden") {
      words = "Test stoji, dokud je stranka skryta.";
    } else if (screen && screen.name === "instructions") {
      words = site.coarse
          ? "Pauzu v tomto prohlizeci zapne tlacitko Pauza pod obrazovkou (nebo Ctrl+S ci klavesa Pause)."
          : "Pauzu v tomto prohlizeci zapne Ctrl+S nebo klavesa Pause.";
    }
    if (lineText.textContent !== words) lineText.textContent = words;
  }

  function focus(el) {
    if (document.activeElement !== el) el.focus({ preventScroll: true });
  }

  // The key that leaves a screen without a list or a field.
  const GO = { title: 13, instructions: 13, rating: 32, farewell: 13, goodbye: 13 };

  function onScreen(e) {
    screen = e;
    list.hidden = true;
    go.hidden = true;
    site.showAnswer(false);
    const name = e.name;
    let say = "";
    // A group's intro stays above its items' questions.
    if (name === "intro") lines(Array.isArray(e.lines) ? e.lines.map(String) : [], intro);
    else if (name !== "item") lines([], intro);
    if (name === "item") {
      setHead(itemHead());
      const q = Array.isArray(e.question) ? e.question.map(String) : [];
      lines(q);
      say = "Otazka " + e.item + ". " + q.map((l) => l.trim()).filter(Boolean).join(" ");
    } else if (name === "intro") {
      setHead("Skupina " + e.group);
      lines([]);
      say = (Array.isArray(e.lines) ? e.lines.map(String) : []).join(" ");
    } else if (name === "rating") {
      setHead("Hodnoceni");
      const l = Array.isArray(e.lines) ? e.lines.map(String) : [];
      if (Number.isFinite(e.score) && Number.isFinite(e.percentage)) {
        l.unshift("Spravnych odpovedi: " + e.score + " z 80, to je " + e.percentage + " %.");
      }
      lines(l);
      say = "Hodnoceni. " + l.map((x) => x.trim()).filter(Boolean).join(" ");
    } else if (name === "time-out") {
      setHead("Cas vyprsel");
      lines(["Nestihl jsi to."]);
      say = "Cas vyprsel.";
    } else {
      const words = {
        title: ["DO-ZOVU", "Test inteligence. Pokracujte klavesou Enter."],
        menu: ["DO-ZOVU", ""],
        instructions: ["Pokyny", "DO-ZOVU obsahuje 80 otazek. Na zodpovezeni techto 80 otazek mate pouze 40 minut, " +
            "to je zhruba pul minuty na jednu otazku. Pokud pri prubehu testu potrebujete program zastavit, " +
            "stlacte klavesu PAUSE (v prohlizeci take Ctrl+S). Po precteni stlacte ENTER."],
        farewell: ["Konec testu", "Dekujeme. Program ukoncite kteroukoli klavesou."],
        goodbye: ["Konec programu", "Dekuji a tesim se na dalsi spolupraci"],
      }[name] || ["DO-ZOVU", ""];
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
    site.announce(say);
  }

  function optionId(k) { return "sr-option-" + k; }

  function onList(e) {
    entries = Array.isArray(e.entries) ? e.entries.map(String) : [];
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
        site.announce("Zbyva " + m + (m === 1 ? " minuta." : m === 5 ? " minut." : " minut."));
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
    if (cause === "pause-key") site.announce(lineText.textContent);
    else if (cause === "" && was !== "") site.announce("Test pokracuje.");
  }

  site.readTime = function () {
    site.announce(clock ? "Zbyva " + clock.minutes + " min " + clock.seconds + " s." : "Odpocet jeste nebezi.");
  };

  site.finished = function (status) {
    site.stopDrawing();
    site.showAnswer(false);
    list.hidden = true;
    go.hidden = true;
    lineText.textContent = "";
    again.textContent = status === null ? "Program se zastavil chybou. Spustit test znovu"
        : "Program skoncil. Spustit test znovu";
    again.hidden = false;
    document.title = TITLE;
    focus(again);
  };

  site.initA11y = function () {
    head = document.getElementById("sr-head");
    intro = document.getElementById("sr-intro");
    text = document.getElementById("sr-text");
    list = document.getElementById("sr-list");
    go = document.getElementById("sr-go");
    announcer = document.getElementById("announce");
    lineText = document.getElementById("line-text");
    again = document.getElementById("again-link");
    answer = document.getElementById("answer");

    site.onObserve((e) => {
      switch (e.type) {
        case "screen": onScreen(e); break;
        case "list": onList(e); break;
        case "select": select(e.selected); break;
        case "field":
          site.setAnswerText(typeof e.text === "string" ? e.text : "");
          list.hidden = true;
          go.hidden = true;
          site.showAnswer(true);
          break;
        case "typed": site.setAnswerText(typeof e.text === "string" ? e.text : ""); break;
        case "closed":
          list.hidden = true;
          site.showAnswer(false);
          break;
        case "clock": onClock(e); break;
        case "held": onHeld(e); break;
        default: break;
      }
    });

    // A click on an option (a pointer, a screen reader) moves the highlight
    // there, with the keys the list takes.
    list.addEventListener("click", (e) => {
      const o = e.target.closest('[role="option"]');
      if (!o || !selected) return;
      const k = Number(o.id.slice(optionId("").length));
      const n = entries.length;
      const down = (k - selected + n) % n;
      for (let i = 0; i < down; ++i) site.push(site.EXTENDED + 80);
      list.focus({ preventScroll: true });
    });
    let keyed = false;
    go.addEventListener("keydown", () => { keyed = true; });
    go.addEventListener("keyup", () => { keyed = false; });
    go.addEventListener("click", () => {
      if (keyed) return;  // the key itself went to the program already
      site.push(goKey);
    });

    again.addEventListener("click", (e) => {
      e.preventDefault();
      location.reload();
    });
  };
})();
