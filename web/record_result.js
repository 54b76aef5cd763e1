// The line that tells the candidate what became of the result, at the
// rating and the end screens: sent, not yet sent (and where it waits),
// at risk (the storage refused it), refused by the receiver, not passed to
// a frame of the wrong page, or in download mode that the file must be
// saved and handed on. A polite live region, so that screen readers say
// each change. resultWords is pure and shared with the unit tables.
"use strict";

(function (root) {
  const parts = root.dozovuRecordParts || (root.dozovuRecordParts = {});

  const HAND_ON = " a predejte ho tomu, kdo vam test zadal.";
  const AT_RISK = "Prohlizec ho nemuze ulozit (uloziste je plne nebo vypnute): " +
      "zavrenim nebo obnovenim stranky by se ztratil.";
  const WAITS = "Je ulozen v tomto prohlizeci a odesle se sam: nechte prosim stranku otevrenou, " +
      "nebo se k tomuto pocitaci vratte a otevrete ji znovu.";

  // The line as pieces: text, and {link} where the link that saves the
  // record goes (its words). `s` is what the page knows of the run's record:
  // mode ("post", "message", "download"), delivered (every line), stored
  // (the storage took it), refused (the receiver's status, or null),
  // failures (in a row) and failing, origin (message mode: "ok",
  // "different", "unknown"), downloaded (the file's name once the link
  // was used, else null).
  function resultWords(s) {
    const risk = s.stored ? [] : [" " + AT_RISK];
    if (s.mode === "download") {
      if (s.downloaded) {
        return ["Zaznam byl nabidnut ke stazeni jako soubor " + s.downloaded +
            " (obvykle je ve slozce Stazene soubory). Predejte ho tomu, kdo vam test zadal. ",
        { link: "Ulozit znovu" }];
      }
      return ["Vysledek se nikam neodesila: ", { link: "ulozte zaznam do souboru" }, HAND_ON, ...risk];
    }
    if (s.mode === "message") {
      if (s.delivered) return ["Vysledek byl predan strance, ve ktere je test vlozen."];
      const why = s.origin === "different"
        ? "neni to stranka, kterou urcuje nastaveni testu."
        : "nelze overit, ze je to ta, kterou urcuje nastaveni testu.";
      return ["Vysledek nelze predat strance, ve ktere je test vlozen: " + why + " ",
        { link: "Ulozte zaznam do souboru" }, HAND_ON, ...risk];
    }
    if (s.refused !== null && s.refused !== undefined) {
      return ["Prijemce vysledek odmitl (odpoved " + s.refused + ") a neprijme ho. ",
        { link: "Ulozte zaznam do souboru" }, HAND_ON, ...risk];
    }
    if (s.delivered) return ["Vysledek byl odeslan: prijemce potvrdil, ze ho prevzal."];
    const first = s.failing
      ? "Vysledek se opakovane nepodarilo odeslat (neuspesnych pokusu: " + s.failures +
          "): prijemce je nedostupny nebo hlasi chybu. "
      : "Vysledek zatim nebyl odeslan. ";
    if (!s.stored) {
      return [first + AT_RISK + " Nechte stranku otevrenou, dokud se neodesle, nebo ",
        { link: "si zaznam ulozte do souboru" }, HAND_ON];
    }
    if (s.failing) return [first + WAITS + " Pro jistotu si ho muzete ", { link: "ulozit i do souboru" }, "."];
    return [first + WAITS];
  }

  // Shows the words in `el` (#result), the link made by `link(words)`;
  // nothing is redrawn when nothing changed, so the live region speaks only
  // of changes.
  function showResult(el, words, link) {
    const key = JSON.stringify(words);
    if (el.dataset.words === key && !el.hidden) return;
    el.dataset.words = key;
    el.replaceChildren(...words.map((w) => (typeof w === "string" ? document.createTextNode(w) : link(w.link))));
    el.hidden = false;
  }

  const pure = { resultWords };
  Object.assign(parts, pure, { showResult });
  if (typeof module !== "undefined" && module.exports) module.exports = pure;
})(typeof window !== "undefined" ? window : globalThis);
