// ESLint over the page (web/), its tests (tests/web/) and its benchmarks
// (bench/web/), run by tools/lint.sh from the top of the tree:
// the recommended rules and a few that keep the code plain.
"use strict";

const js = require("@eslint/js");
const globals = require("globals");

// The page's scripts: classic scripts, each defining one namespace, reading
// the others' (index.html loads them in order).
const NAMESPACES = ["dozovuContract", "dozovuEvents", "dozovuLines", "dozovuGrid", "dozovuFit", "dozovuInput",
  "dozovuTap", "dozovuA11y", "dozovuPage", "dozovuRecord", "dozovuRecordParts"];

const plain = {
  "no-var": "error",
  "prefer-const": "error",
  eqeqeq: ["error", "always"],
  "no-implicit-globals": "error",
  "no-use-before-define": ["error", { functions: false }],
  // A catch that does not look at what it caught is fine.
  "no-unused-vars": ["error", { caughtErrors: "none" }],
  strict: ["error", "global"],
};

module.exports = [
  { ignores: ["**/node_modules/**", "build*/**"] },
  js.configs.recommended,
  {
    files: ["web/**/*.js"],
    languageOptions: {
      sourceType: "script",
      ecmaVersion: 2022,
      globals: { ...globals.browser, ...Object.fromEntries(NAMESPACES.map((n) => [n, "readonly"])) },
    },
    rules: plain,
  },
  {
    // The record's pure parts also run under node, for their unit tables.
    files: ["web/record*.js"],
    languageOptions: { globals: { module: "readonly", globalThis: "readonly" } },
  },
  {
    files: ["tests/web/**/*.js", "bench/web/**/*.js"],
    languageOptions: { sourceType: "commonjs", ecmaVersion: 2022, globals: { ...globals.node } },
    rules: plain,
  },
  {
    // What the tests and benchmarks run inside the page (page.evaluate and
    // init scripts) sees the page's globals.
    files: ["tests/web/**/*.js", "bench/web/**/*.js"],
    languageOptions: {
      globals: { ...globals.browser, ...Object.fromEntries(NAMESPACES.map((n) => [n, "readonly"])),
        Module: "readonly", wasmMemory: "readonly" },
    },
  },
  {
    // The benchmark's peer page: a classic script over jsPsych's globals.
    files: ["bench/web/peer/*.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.browser, initJsPsych: "readonly", jsPsychHtmlKeyboardResponse: "readonly" },
    },
  },
];
