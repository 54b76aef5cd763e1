// A tap or a click on an entry of a choice list (an item's answers, the
// start menu) becomes the keys the list already takes: Home, then Down to
// the entry, which selects it; a tap on the selected entry confirms it with
// Enter. A highlight the list opened with (carried over from the previous
// list) is confirmed only once this list's highlight was moved or tapped,
// so that a tap never answers with the last item's choice by surprise.
// Nothing else on the grid reacts to a tap. Where the list stands comes
// from the program's word on it (the run's list event).
"use strict";

window.dozovuTap = (function () {
  const contract = window.dozovuContract;
  let list = null;  // {left, top, width, count, selected, touched, confirmed}

  function observe(e) {
    switch (e.type) {
      case "list": {
        const count = Array.isArray(e.entries) ? e.entries.length : 0;
        const place = [e.left, e.top, e.width, e.selected];
        list = place.every(Number.isInteger) && count > 0
          ? { left: e.left, top: e.top, width: e.width, count, selected: e.selected, touched: false,
            confirmed: false }
          : null;
        break;
      }
      case "select":
        if (list && Number.isInteger(e.selected)) {
          list.selected = e.selected;
          list.touched = true;
        }
        break;
      case "closed":
      case "screen":
        list = null;
        break;
      default:
        break;
    }
  }

  // The entry (1-based) under a cell, or 0.
  function entryAt(cell) {
    if (!list || !cell) return 0;
    const k = cell.row - list.top + 1;
    if (k < 1 || k > list.count || cell.column < list.left || cell.column >= list.left + list.width) return 0;
    return k;
  }

  // Entry k selected, with the list's keys.
  function choose(k) {
    if (!list || list.confirmed || k < 1 || k > list.count) return;
    dozovuEvents.push(contract.EXTENDED + contract.SCAN.HOME);
    for (let i = 1; i < k; ++i) dozovuEvents.push(contract.EXTENDED + contract.SCAN.DOWN);
    list.selected = k;  // as the program will have it
    list.touched = true;
  }

  function tapped(e) {
    if (dozovuPage.ended() || dozovuFit.tooSmall()) return;
    const k = entryAt(dozovuGrid.cellAt(e.clientX, e.clientY));
    if (k === 0 || list.confirmed) return;
    if (k === list.selected && list.touched) {
      list.confirmed = true;  // one Enter, however often it is tapped
      dozovuEvents.push(contract.KEYS.ENTER);
    } else if (k === list.selected) {
      list.touched = true;  // the highlight it opened with, now tapped
    } else {
      choose(k);
    }
  }

  function init() {
    document.getElementById("display").addEventListener("click", tapped);
  }

  return Object.freeze({ init, observe, choose });
})();
