#!/usr/bin/python3
"""The report's files as other programs read them.

    report_check.py csv        the CSVs through Python's csv module and pandas,
                               and the item statistics against a computation
                               of their own, written here from the formulas
    report_check.py workbook   the workbook through openpyxl and pandas

A record of a few hundred runs is made here (format 2, one run of format 1,
texts that look like formulas or numbers), then `dozovu --report` is run on
it ($DOZOVU_BIN). Exits 77 (skipped) when pandas or openpyxl is missing.
"""
import csv
import datetime
import io
import json
import math
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile

try:
    import pandas as pd
    if sys.argv[1:] == ["workbook"]:
        import openpyxl
except ImportError as e:
    print(f"SKIP: {e.name} is missing (Debian: python3-pandas, python3-openpyxl)")
    sys.exit(77)

BIN = os.environ["DOZOVU_BIN"]
BANDS = [5, 10, 15, 25, 35, 60, 70, 80]
BOOLEAN = '"TRUE";"TRUE";"FALSE"'
TEXTS = ["=1+1", "+420 777", "-5", "@A1", "0012", "1.50", "12, \"13\"", "Žofie", ""]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def line(d):
    return json.dumps(d, ensure_ascii=False, separators=(",", ":"))


def item_keys():
    """The right answer of each item, as the report gives it beside an answer
    (from the item tables): {item: [entry] or [entry, entry] or ["text"]}."""
    lines = [line({"record": "start", "run": "k", "seq": 1, "format": 2, "version": "1",
                   "candidate": None, "started": "2026-12-24T10:00:00Z",
                   "local": "2026-12-24T10:00:00+00:00", "host": None, "columns": 80,
                   "rows": 25, "term": None})]
    for item in range(1, 81):
        group = (item - 1) // 10 + 1
        d = {"record": "item", "run": "k", "seq": item + 1, "item": item, "group": group}
        if group in (1, 7):
            d["picks"] = [{"entry": 1, "text": "x"}]
        elif group == 3:
            d["picks"] = [{"entry": 1, "text": "x"}, {"entry": 2, "text": "y"}]
        else:
            d["typed"] = ""
        d.update({"seconds": 1, "at": item})
        lines.append(line(d))
    done = subprocess.run([BIN, "--report", "-", "--answers", "--csv"], capture_output=True,
                          input="\n".join(lines).encode("utf-8"))
    keys = {}
    for row in csv.DictReader(io.StringIO(done.stdout.decode("utf-8"), newline="")):
        parts = row["right_answer"].split(" | ")
        item = int(row["item"])
        if row["typed"] == "" and row["pick1_entry"] == "":
            keys[item] = parts
        else:
            keys[item] = [int(p.split(" ")[0]) for p in parts]
    if len(keys) != 80:
        fail(f"the report gave the keys of {len(keys)} items")
    return keys


def is_key(text, keys):
    """Whether a typed text would be judged right against these keys."""
    for k in keys:
        if text.upper() == k.upper():
            return True
        # A number is read from the front of the text, as far as it goes.
        number = re.match(r"\s*[+-]?(\d+(\.\d*)?|\.\d+)", text)
        try:
            if number and float(number.group(0)) == float(k):
                return True
        except ValueError:
            pass
    return False


def make_record(path):
    """Runs of people of every ability; the runs, their answers."""
    rng = random.Random(20261224)
    keys = item_keys()
    lines = []
    runs = []
    for r in range(300):
        rid = f"{rng.getrandbits(32):08x}-0000-4000-8000-{r:012d}"
        how = rng.choice(["finished"] * 6 + ["time-out"] * 3 + ["quit", "break"])
        ability = rng.gauss(0, 1)
        seq = 0

        def add(d):
            nonlocal seq
            seq += 1
            out = {"record": d.pop("record"), "run": rid, "seq": seq}
            out.update(d)
            lines.append(line(out))

        offset = rng.choice([60, 120, -300, 330])
        start = datetime.datetime(2026, 12, 24, 8, 0, 0) + datetime.timedelta(minutes=17 * r)
        local = start + datetime.timedelta(minutes=offset)
        sign = "+" if offset >= 0 else "-"
        zone = f"{sign}{abs(offset) // 60:02d}:{abs(offset) % 60:02d}"
        candidate = rng.choice(TEXTS[:-1]) + f"-{r}" if r % 7 else None
        add({"record": "start", "format": 2, "version": "1.0.0", "candidate": candidate,
             "started": start.strftime("%Y-%m-%dT%H:%M:%SZ"),
             "local": local.strftime("%Y-%m-%dT%H:%M:%S") + zone, "host": "pc", "columns": 80,
             "rows": 25, "term": "xterm"})
        run = {"id": rid, "how": how, "candidate": candidate, "local": local, "items": {},
               "start": start}
        runs.append(run)
        if how == "quit":
            add({"record": "end", "how": "quit", "score": None, "percentage": None, "band": None,
                 "rating": None, "answered": 0, "pauses": 0, "pausedSeconds": 0,
                 "testSeconds": 0, "ended": start.strftime("%Y-%m-%dT%H:%M:%SZ")})
            continue
        add({"record": "countdown", "at": 12.5})
        reached = 80 if how == "finished" else rng.randint(5, 79)
        at = 13.0
        score = 0
        for item in range(1, reached + 1):
            difficulty = (item - 40) / 20
            right = rng.random() < 1 / (1 + math.exp(difficulty - ability))
            score += right
            group = (item - 1) // 10 + 1
            seconds = round(rng.uniform(0.5, 40), 3)
            d = {"record": "item", "item": item, "group": group}
            key = keys[item]
            # Right or wrong by the item tables, which the report judges by.
            if group in (1, 7):
                entry = key[0] if right else (2 if key[0] == 1 else 1)
                d["picks"] = [{"entry": entry, "text": "dale"}]
            elif group == 3:
                other = key[1] if right else next(e for e in (2, 3, 4) if e not in key)
                d["picks"] = [{"entry": key[0], "text": "a"}, {"entry": other, "text": "b"}]
            else:
                d["typed"] = key[0] if right else rng.choice([t for t in TEXTS if not is_key(t, key)])
            d.update({"correct": right, "seconds": seconds, "at": round(at, 3)})
            run["items"][item] = (right, seconds, d.get("typed"))
            at += seconds
            add(d)
        band = next(i + 1 for i, h in enumerate(BANDS) if score <= h)
        rated = how in ("finished", "time-out")
        add({"record": "end", "how": how, "score": score, "percentage": score * 100 / 80,
             "band": band if rated else None, "rating": "x" if rated else None,
             "answered": reached, "pauses": 0, "pausedSeconds": 0, "testSeconds": 2000.5,
             "ended": (start + datetime.timedelta(minutes=40)).strftime("%Y-%m-%dT%H:%M:%SZ")})
        run["score"] = score
    # A run of format 1, as the first writer wrote it.
    lines.append(line({"record": "start", "format": 1, "run": "old-1", "version": "0.9",
                       "candidate": "=HYPERLINK(\"x\")", "started": "2026-11-30T07:00:00Z",
                       "columns": 80, "rows": 25, "term": None}))
    lines.append(line({"record": "item", "run": "old-1", "item": 11, "group": 2,
                       "typed": "=1+1", "correct": False, "seconds": 5}))
    lines.append(line({"record": "end", "run": "old-1", "how": "break", "score": 0,
                       "percentage": 0, "band": 1, "rating": "x", "testSeconds": 20}))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return runs


def report(*args):
    done = subprocess.run([BIN, "--report", *args], capture_output=True)
    if done.returncode != 0 or done.stderr:
        fail(f"dozovu --report {' '.join(args)}: status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def close(a, b, what):
    if a is None or b is None:
        if a is not None or b is not None:
            fail(f"{what}: {a!r} against {b!r}")
        return
    if not math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-9):
        fail(f"{what}: {a!r} against {b!r}")


def expected_statistics(runs):
    """The item statistics, computed here from the formulas."""
    used = [r for r in runs if r["how"] in ("finished", "time-out")]
    n = len(used)
    x = {i: [1 if r["items"].get(i, (False,))[0] else 0 for r in used] for i in range(1, 81)}
    totals = [sum(x[i][k] for i in range(1, 81)) for k in range(n)]

    def scale(items):
        scores = [sum(x[i][k] for i in items) for k in range(n)]
        var = statistics.pvariance(scores)
        pq = sum(statistics.mean(x[i]) * (1 - statistics.mean(x[i])) for i in items)
        k = len(items)
        kr20 = k / (k - 1) * (1 - pq / var) if var > 0 else None
        sd = statistics.stdev(scores)
        return {"mean": statistics.mean(scores), "sd": sd, "kr20": kr20,
                "sem": sd * math.sqrt(1 - kr20) if kr20 is not None else None}

    items = {}
    for i in range(1, 81):
        rest = [t - xi for t, xi in zip(totals, x[i])]
        spread = len(set(x[i])) > 1 and len(set(rest)) > 1
        times = [math.floor(r["items"][i][1] * 10 + 0.5) / 10 for r in used if i in r["items"]]
        items[i] = {"difficulty": statistics.mean(x[i]),
                    "correlation": statistics.correlation(x[i], rest) if spread else None,
                    "median_seconds": statistics.median(times) if times else None,
                    "reached": sum(1 for r in used if i in r["items"]),
                    "right": sum(x[i])}
    groups = {g: scale(range(g * 10 - 9, g * 10 + 1)) for g in range(1, 9)}
    return n, scale(range(1, 81)), groups, items, totals


def check_csv(path, runs):
    # The runs.
    text = report(path, "--csv")
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    if len(rows) != len(runs) + 1:
        fail(f"{len(rows)} rows of runs for {len(runs) + 1} runs")
    table = pd.read_csv(io.StringIO(text))
    numeric = ["format", "complete", "score", "percentage", "band", "answered", "right", "pauses",
               "paused_seconds", "test_seconds"]
    for column in numeric:
        if not pd.api.types.is_numeric_dtype(table[column]):
            fail(f"runs CSV: {column} is {table[column].dtype}, not a number")
    for column in ["run", "candidate", "started", "local", "end", "rating"]:
        if table[column].dtype != object:
            fail(f"runs CSV: {column} is {table[column].dtype}, not text")
    if not set(table["complete"]) <= {0, 1}:
        fail("runs CSV: complete is not 0 or 1")
    started = pd.to_datetime(table["started"], utc=True)
    local = pd.to_datetime(table["local"].dropna(), utc=True)
    if not (started[local.index] == local).all():
        fail("runs CSV: local and started are not the same moments")
    quits = table[table["end"] == "quit"]
    if not quits["score"].isna().all():
        fail("runs CSV: a quit at the menu has a score")
    by_id = {r["id"]: r for r in runs}
    for row in rows:
        r = by_id.get(row["run"])
        if r and r["how"] != "quit" and row["score"] != str(r["score"]):
            fail(f"runs CSV: {row['run']} scored {row['score']}, not {r['score']}")
        if r and (row["candidate"] or None) != r["candidate"]:
            fail(f"runs CSV: candidate {row['candidate']!r} is not {r['candidate']!r}")

    # Every answer: typed exactly as typed, whatever it looks like.
    text = report(path, "--answers", "--csv")
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    if len(rows) != sum(len(r["items"]) for r in runs) + 1:
        fail(f"{len(rows)} answer rows")
    for row in rows:
        r = by_id.get(row["run"])
        if r is None:
            continue
        right, seconds, typed = r["items"][int(row["item"])]
        if typed is not None and row["typed"] != typed:
            fail(f"answers CSV: typed {row['typed']!r} is not {typed!r}")
        if row["correct"] != ("1" if right else "0") or float(row["seconds"]) != seconds:
            fail(f"answers CSV: run {row['run']} item {row['item']} differs")
    answers = pd.read_csv(io.StringIO(text), converters={"typed": str, "candidate": str})
    for column in ["item", "group", "correct", "seconds", "at"]:
        if not pd.api.types.is_numeric_dtype(answers[column]):
            fail(f"answers CSV: {column} is {answers[column].dtype}")
    if "0012" not in set(answers["typed"]) or "=1+1" not in set(answers["typed"]):
        fail("answers CSV: typed texts were changed")

    # The item statistics against those computed here.
    text = report(path, "--items", "--csv")
    stats = pd.read_csv(io.StringIO(text))
    for column in ["runs", "difficulty", "correlation", "median_seconds", "mean", "sd", "kr20",
                   "sem"]:
        if not pd.api.types.is_float_dtype(stats[column]) and not pd.api.types.is_integer_dtype(
                stats[column]):
            fail(f"items CSV: {column} is {stats[column].dtype}")
    n, test, groups, items, totals = expected_statistics(runs)
    rows = list(csv.DictReader(io.StringIO(text, newline="")))

    def value(row, column):
        return float(row[column]) if row[column] != "" else None

    for row in rows:
        part = row["part"]
        if part == "used" and int(row["runs"]) != n:
            fail(f"items CSV: {row['runs']} runs used, not {n}")
        if part == "test" or part == "group":
            want = test if part == "test" else groups[int(row["number"])]
            for column in ["mean", "sd", "kr20", "sem"]:
                close(value(row, column), want[column], f"{part} {row['number']} {column}")
        if part == "item":
            want = items[int(row["number"])]
            for column in ["difficulty", "correlation", "median_seconds", "reached", "right"]:
                close(value(row, column), want[column], f"item {row['number']} {column}")
        if part == "score":
            count = sum(1 for t in totals if t == int(row["number"]))
            if int(row["runs"]) != count:
                fail(f"score {row['number']}: {row['runs']} runs, not {count}")
    check_norms(path, runs)
    print(f"csv: runs, answers, item statistics and norms of {n} runs agree with Python's")


def check_norms(path, runs):
    """--norms against the record itself, worked out here from the formulas."""
    rated = {r["id"]: r for r in runs if r["how"] in ("finished", "time-out")}
    # Every candidate id here is a run's own: each is its candidate's first.
    reference = [r["score"] for r in rated.values() if r["candidate"] is not None]
    n = len(reference)
    mean = sum(reference) / n
    sd = statistics.stdev(reference)
    rows = list(csv.DictReader(io.StringIO(report(path, "--csv", "--norms", path))))
    if len(rows) != len(runs) + 1:
        fail(f"norms: {len(rows)} rows")
    for row in rows:
        run = rated.get(row["run"])
        if run is None:
            if any(row[c] != "" for c in ["pr", "z", "t", "stanine"]):
                fail(f"norms: {row['run']} ({row['end']}) has norms")
            continue
        score = run["score"]
        below = sum(1 for x in reference if x < score)
        equal = sum(1 for x in reference if x == score)
        pr = 100 * (below + equal / 2) / n
        z = (score - mean) / sd
        close(float(row["pr"]), pr, f"norms: {row['run']} pr")
        close(float(row["z"]), z, f"norms: {row['run']} z")
        close(float(row["t"]), 50 + 10 * z, f"norms: {row['run']} t")
        stanine = 1 + sum(1 for bound in [4, 11, 23, 40, 60, 77, 89, 96] if pr >= bound)
        if int(row["stanine"]) != stanine:
            fail(f"norms: {row['run']} stanine {row['stanine']}, not {stanine}")


def check_workbook(path, runs):
    # A run of the test never loads the library; a table does not either.
    if "xlsxwriter" in subprocess.run(["ldd", BIN], capture_output=True, text=True).stdout:
        fail("the program is linked against libxlsxwriter")
    traced = subprocess.run([BIN, "--report", path], capture_output=True,
                            env=dict(os.environ, LD_DEBUG="files"), text=True)
    if "xlsxwriter" in traced.stderr:
        fail("a report without --xlsx loaded libxlsxwriter")

    with tempfile.TemporaryDirectory() as tmp:
        book_path = os.path.join(tmp, "runs.xlsx")
        report(path, "--xlsx", book_path)
        book = openpyxl.load_workbook(book_path)
        if book.sheetnames != ["runs", "answers", "items"]:
            fail(f"sheets {book.sheetnames}")
        sheet = book["runs"]
        if sheet.freeze_panes != "A2":
            fail(f"runs: frozen at {sheet.freeze_panes}")
        if not sheet.column_dimensions["A"].width or sheet.column_dimensions["A"].width < 30:
            fail("runs: the id column has no width")
        header = [c.value for c in sheet[1]]
        rows = {}
        for cells in sheet.iter_rows(min_row=2):
            row = dict(zip(header, cells))
            rows[row["run"].value] = row
        col = header.index("started (local time, UTC for format 1)")
        for r in runs:
            row = rows[r["id"]]
            started = row[header[col]]
            if not isinstance(started.value, datetime.datetime) or started.value != r["local"]:
                fail(f"runs: {r['id']} started {started.value!r}, not {r['local']}")
            if row["complete"].value is not True:
                fail(f"runs: complete is {row['complete'].value!r}")
            score = row["score"].value
            if r["how"] == "quit":
                if score is not None:
                    fail("runs: a quit at the menu has a score")
            elif score != r["score"] or not isinstance(score, (int, float)):
                fail(f"runs: score {score!r} is not {r['score']}")
            if r["candidate"] is not None and (row["candidate"].data_type != "s" or
                                               row["candidate"].value != r["candidate"]):
                fail(f"runs: candidate {row['candidate'].value!r} ({row['candidate'].data_type})")
        # Every true/false a boolean cell, the same on every row, with the
        # number format spreadsheets show as TRUE and FALSE (LibreOffice
        # showed 1 on some rows without it).
        for name in ("complete", "rehearsal"):
            for row in rows.values():
                cell = row[name]
                if cell.data_type != "b" or cell.number_format != BOOLEAN:
                    fail(f"runs: {name} is a {cell.data_type} cell as {cell.number_format!r}")
        old = rows["old-1"]
        if old[header[col]].value != datetime.datetime(2026, 11, 30, 7, 0, 0):
            fail("runs: a format 1 start is not its UTC time")
        if old["candidate"].data_type != "s" or old["candidate"].value != "=HYPERLINK(\"x\")":
            fail("runs: a candidate id became a formula")
        if old["utc_offset"].value != "UTC":
            fail("runs: a format 1 start does not say UTC")

        sheet = book["answers"]
        header = [c.value for c in sheet[1]]
        typed = [row[header.index("typed")] for row in sheet.iter_rows(min_row=2)]
        for cell in typed:
            if cell.value is not None and cell.data_type != "s":
                fail(f"answers: typed {cell.value!r} is a {cell.data_type} cell")
        if {"=1+1", "0012", "+420 777", "-5"} - {c.value for c in typed}:
            fail("answers: typed texts were changed")
        for row in sheet.iter_rows(min_row=2):
            cell = row[header.index("correct")]
            if cell.data_type != "b" or cell.number_format != BOOLEAN:
                fail(f"answers: correct is a {cell.data_type} cell as {cell.number_format!r}")
        correct = {row[header.index("correct")].value for row in sheet.iter_rows(min_row=2)}
        if correct != {True, False}:
            fail(f"answers: correct is {correct}")

        frames = pd.read_excel(book_path, sheet_name=None)
        runs_frame = frames["runs"]
        if not pd.api.types.is_datetime64_any_dtype(
                runs_frame["started (local time, UTC for format 1)"]):
            fail("runs: started is not a date-time for pandas")
        for column in ["score", "percentage", "answered", "test_seconds"]:
            if not pd.api.types.is_numeric_dtype(runs_frame[column]):
                fail(f"runs: {column} is {runs_frame[column].dtype}")
        if runs_frame["complete"].dtype != bool:
            fail(f"runs: complete is {runs_frame['complete'].dtype}")
        answers = frames["answers"]
        if answers["correct"].dtype != bool or not pd.api.types.is_numeric_dtype(answers["seconds"]):
            fail("answers: correct or seconds not typed")
        # The third sheet holds what --items --csv holds.
        items = frames["items"]
        text = pd.read_csv(io.StringIO(report(path, "--items", "--csv")))
        for column in ["difficulty", "correlation", "kr20", "mean"]:
            a, b = items[column].tolist(), text[column].tolist()
            for x, y in zip(a, b):
                close(None if pd.isna(x) else x, None if pd.isna(y) else y, f"items {column}")
        # Filtered and with norms: the runs chosen, the norms' columns, and
        # what was chosen on a sheet of its own.
        book_path = os.path.join(tmp, "chosen.xlsx")
        report(path, "--xlsx", book_path, "--norms", path, "--since", "2026-12-25")
        book = openpyxl.load_workbook(book_path)
        if book.sheetnames != ["runs", "answers", "items", "notes"]:
            fail(f"chosen: sheets {book.sheetnames}")
        notes = [c.value for c in book["notes"]["A"]]
        if notes[0] != "note" or not notes[1].startswith("Vyber behu: zacatek od 2026-12-25") or \
                not notes[2].startswith("Normy: N "):
            fail(f"chosen: notes {notes}")
        header = [c.value for c in book["runs"][1]]
        chosen = [dict(zip(header, cells)) for cells in book["runs"].iter_rows(min_row=2)]
        # The zone of the tables is this machine's: 2026-12-25 in it.
        since = datetime.datetime(2026, 12, 25).astimezone().astimezone(datetime.timezone.utc)
        want = {r["id"] for r in runs if r["start"].replace(tzinfo=datetime.timezone.utc) >= since}
        if {row["run"].value for row in chosen} != want:
            fail("chosen: not the runs started since 2026-12-25")
        for row in chosen:
            if row["stanine"].value is not None and not isinstance(row["stanine"].value, int):
                fail(f"chosen: stanine {row['stanine'].value!r}")
            if row["pr"].value is not None and not isinstance(row["pr"].value, (int, float)):
                fail(f"chosen: pr {row['pr'].value!r}")
    print(f"workbook: three sheets of {len(runs) + 1} runs read back by openpyxl and pandas, "
          "and a fourth of what a filter chose")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "record.jsonl")
        runs = make_record(path)
        if sys.argv[1:] == ["csv"]:
            check_csv(path, runs)
        elif sys.argv[1:] == ["workbook"]:
            check_workbook(path, runs)
        else:
            print(__doc__)
            sys.exit(2)


main()
