// The program's wasm asked for before anything else: this file is small and
// arrives well before the page's scripts (site.js), so the wasm's bytes are
// on their way while those arrive and run; page.js compiles the response.
// Only over http(s): opened from disk a page may fetch nothing, and page.js
// reads the wasm from wasm.js instead.
"use strict";
window.dozovuWasmResponse = null;
if (location.protocol === "http:" || location.protocol === "https:") {
  window.dozovuWasmResponse = fetch("dozovu.wasm", { credentials: "same-origin", priority: "high" });
  window.dozovuWasmResponse.catch(() => {});  // page.js says why
}
