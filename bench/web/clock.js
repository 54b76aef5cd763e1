// The benchmark's floor: a minimal page that shows a clock, redrawn once a
// second, as the test's countdown is.
"use strict";
const el = document.getElementById("clock");
function show() {
  el.textContent = new Date().toLocaleTimeString();
}
show();
setInterval(show, 1000);
