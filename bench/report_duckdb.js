// What DuckDB (its read_json, through the npm package @duckdb/node-api in
// bench/duckdb/) does with a record, for bench/report.sh to set beside
// dozovu --report: the same summary as a query, written to a CSV file.
// Benchmark only, never in CI.
//
//   node bench/report_duckdb.js table FILE OUT     a row per run, as the table
//   node bench/report_duckdb.js answers FILE OUT   every answer with its run's candidate
'use strict';
const path = require('path');
const { DuckDBInstance } = require(path.join(__dirname, 'duckdb', 'node_modules', '@duckdb', 'node-api'));

const [mode, file, out] = process.argv.slice(2);
const quoted = (s) => `'${s.replace(/'/g, "''")}'`;
const columns = `{record: 'VARCHAR', run: 'VARCHAR', seq: 'BIGINT', candidate: 'VARCHAR',
  started: 'VARCHAR', "local": 'VARCHAR', how: 'VARCHAR', score: 'BIGINT', band: 'BIGINT',
  answered: 'BIGINT', pauses: 'BIGINT', pausedSeconds: 'DOUBLE', testSeconds: 'DOUBLE',
  item: 'BIGINT', "group": 'BIGINT', typed: 'VARCHAR', picks: 'JSON', correct: 'BOOLEAN',
  seconds: 'DOUBLE', "at": 'DOUBLE'}`;
const lines = `read_json(${quoted(file)}, format = 'newline_delimited', columns = ${columns})`;
const queries = {
  table: `SELECT run,
      any_value(candidate) FILTER (WHERE record = 'start') AS candidate,
      any_value("local") FILTER (WHERE record = 'start') AS started,
      any_value(score) FILTER (WHERE record = 'end') AS score,
      any_value(band) FILTER (WHERE record = 'end') AS band,
      count(*) FILTER (WHERE record = 'item') AS answered,
      count(*) FILTER (WHERE record = 'pause') AS pauses,
      any_value(testSeconds) FILTER (WHERE record = 'end') AS test_seconds,
      any_value(how) FILTER (WHERE record = 'end') AS "end"
    FROM ${lines} GROUP BY run`,
  answers: `WITH l AS (SELECT * FROM ${lines})
    SELECT i.run, s.candidate, s.started, i.item, i."group", i.picks, i.typed, i.correct,
      i.seconds, i."at"
    FROM l AS i LEFT JOIN (SELECT run, candidate, started FROM l WHERE record = 'start') AS s
      USING (run)
    WHERE i.record = 'item'`,
};

async function main() {
  if (!queries[mode] || !file || !out) {
    console.error('usage: node report_duckdb.js table|answers FILE OUT');
    process.exit(2);
  }
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(`COPY (${queries[mode]}) TO ${quoted(out)} (FORMAT csv, HEADER)`);
}
main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
