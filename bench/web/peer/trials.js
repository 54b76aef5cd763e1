// Two trials, each a text answered by a key: the lightest test page there
// is, to load beside the site (bench/web/site_bench.js).
"use strict";

const trials = initJsPsych();
trials.run([
  { type: jsPsychHtmlKeyboardResponse, stimulus: "<p>Otazka 1: stisknete klavesu A nebo B.</p>", choices: ["a", "b"] },
  { type: jsPsychHtmlKeyboardResponse, stimulus: "<p>Otazka 2: stisknete klavesu A nebo B.</p>", choices: ["a", "b"] },
]);
