#!/usr/bin/python3
"""What Python's xlsxwriter (Debian's python3-xlsxwriter) does with a record
in its constant-memory mode, for bench/report.sh to set beside
dozovu --report --xlsx: the same three sheets (runs, answers, items), the
answers in sheets of a million rows, read line by line with the json module.

    report_xlsxwriter.py FILE OUT.xlsx
"""
import json
import sys

import xlsxwriter

ROWS = 1048576


def main(path, out):
    book = xlsxwriter.Workbook(out, {"constant_memory": True})
    runs_sheet = book.add_worksheet("runs")
    answer_sheets = []
    row = 0
    runs = {}
    right = {}
    header = ["run", "candidate", "started", "item", "group", "answer", "correct", "seconds", "at"]
    with open(path, encoding="utf-8") as f:
        for text in f:
            if not text.strip():
                continue
            d = json.loads(text)
            r = runs.setdefault(d["run"], {"items": 0, "right": 0})
            kind = d["record"]
            if kind == "start":
                r.update(candidate=d["candidate"], started=d.get("local", d["started"]))
            elif kind == "item":
                if row % (ROWS - 1) == 0:
                    n = len(answer_sheets) + 1
                    sheet = book.add_worksheet("answers" if n == 1 else "answers (%d)" % n)
                    sheet.write_row(0, 0, header)
                    answer_sheets.append(sheet)
                sheet = answer_sheets[-1]
                picks = d.get("picks")
                answer = d.get("typed") if picks is None else " + ".join(
                    "%d %s" % (p["entry"], p["text"]) for p in picks)
                sheet.write_row(row % (ROWS - 1) + 1, 0, [
                    d["run"], r.get("candidate"), r.get("started"), d["item"], d["group"], answer,
                    d["correct"], d["seconds"], d.get("at")])
                row += 1
                r["items"] += 1
                if d["correct"]:
                    r["right"] += 1
                    right[d["item"]] = right.get(d["item"], 0) + 1
            elif kind == "end":
                r.update(how=d["how"], score=d["score"], band=d["band"],
                         seconds=d["testSeconds"])
    runs_sheet.write_row(0, 0, ["run", "candidate", "started", "end", "score", "band", "answered",
                                "right", "test_seconds"])
    for i, (rid, r) in enumerate(runs.items(), start=1):
        runs_sheet.write_row(i, 0, [rid, r.get("candidate"), r.get("started"), r.get("how"),
                                    r.get("score"), r.get("band"), r["items"], r["right"],
                                    r.get("seconds")])
    items = book.add_worksheet("items")
    items.write_row(0, 0, ["item", "right", "difficulty"])
    for i in range(1, 81):
        items.write_row(i, 0, [i, right.get(i, 0), right.get(i, 0) / max(1, len(runs))])
    book.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
