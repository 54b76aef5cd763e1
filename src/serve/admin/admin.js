// The class, live: every run of the record with what its page last said,
// fetched again every few seconds. No library; the key stays in this page's
// address and goes only to this server.
"use strict";
(() => {
  const key = new URLSearchParams(location.search).get("k") || "";
  const withKey = (path) => path + "?k=" + encodeURIComponent(key);
  const REFRESH_MS = 3000;

  const HOW = {
    finished: "dokoncen",
    "time-out": "vyprsel cas",
    quit: "konec v nabidce",
    break: "prerusen",
    "error-stop": "chyba programu",
    "lost-terminal": "ztraceny terminal",
    signal: "ukoncen signalem",
    left: "stranka opustena",
  };
  const PAUSE = {
    "pause-key": "klavesou",
    hidden: "skryta karta",
    "too-small": "male okno",
    suspend: "odlozen",
    stopped: "zastaven",
  };

  for (const [id, path] of [["report-csv", "admin/report.csv"], ["answers-csv", "admin/answers.csv"],
    ["report-xlsx", "admin/report.xlsx"]]) {
    document.getElementById(id).href = withKey(path);
  }

  function clock(seconds) {
    if (seconds === null || seconds === undefined) return "";
    const s = Math.max(0, Math.round(seconds));
    return Math.floor(s / 60) + ":" + String(s % 60).padStart(2, "0");
  }
  function ago(seconds) {
    if (seconds === null || seconds === undefined) return "";
    if (seconds < 60) return "pred " + seconds + " s";
    if (seconds < 3600) return "pred " + Math.floor(seconds / 60) + " min";
    return "pred " + Math.floor(seconds / 3600) + " h";
  }
  function stateText(run) {
    switch (run.state) {
      case "running": return "pracuje";
      case "paused": return "pauza (" + (PAUSE[run.pause] || run.pause) + ")";
      case "gone": return "stranka neodpovida";
      case "ended": return "skoncil: " + (HOW[run.how] || run.how || "?");
      default: return run.state;
    }
  }

  const body = document.querySelector("#runs tbody");
  const labels = [...document.querySelectorAll("#runs thead th")].map((th) => th.textContent);

  function cell(row, text, label, className) {
    const td = document.createElement("td");
    td.textContent = text;
    td.dataset.label = label;
    if (className) td.className = className;
    row.appendChild(td);
  }

  function show(runs) {
    const rows = runs.map((run) => {
      const tr = document.createElement("tr");
      tr.className = "state-" + run.state;
      cell(tr, run.candidate === null ? "(bez ID)" : run.candidate, labels[0], "candidate");
      cell(tr, stateText(run), labels[1], "state");
      cell(tr, run.item === null ? "" : String(run.item), labels[2]);
      cell(tr, clock(run.secondsLeft), labels[3]);
      cell(tr, String(run.answered), labels[4]);
      cell(tr, run.score === null ? "" : String(run.score), labels[5]);
      cell(tr, ago(run.heardSecondsAgo), labels[6]);
      cell(tr, run.run.slice(0, 8), labels[7], "run");
      return tr;
    });
    body.replaceChildren(...rows);
    document.getElementById("none").hidden = runs.length > 0;
    const count = (state) => runs.filter((r) => r.state === state).length;
    document.getElementById("summary").textContent =
      "Behu: " + runs.length + ", pracuje " + count("running") + ", pauza " + count("paused") +
      ", neodpovida " + count("gone") + ", skoncilo " + count("ended") + ".";
  }

  const problem = document.getElementById("problem");
  async function refresh() {
    try {
      const response = await fetch(withKey("admin/runs.json"), { cache: "no-store" });
      if (!response.ok) {
        problem.textContent = response.status === 403
          ? "Klic spravce v adrese neplati: otevrete odkaz admin, ktery server vypsal."
          : "Server odpovedel chybou " + response.status + ".";
        problem.hidden = false;
        return;
      }
      show((await response.json()).runs);
      problem.hidden = true;
    } catch (e) {
      problem.textContent = "Server neodpovida; zkousim to znovu.";
      problem.hidden = false;
    } finally {
      setTimeout(refresh, REFRESH_MS);
    }
  }
  refresh();
})();
