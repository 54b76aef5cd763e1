#!/usr/bin/python3
"""What a short Python script does with a record, for bench/report.sh to set
beside dozovu --report: the same question answered line by line with the
json module, the way someone would write it in a few minutes.

    report_python.py table FILE        a row per run: start, candidate, end, score
    report_python.py run FILE ID       the item lines of one run
    report_python.py answers FILE      every answer with the run's candidate, as CSV
    report_python.py items FILE        difficulty and corrected item-total correlation
"""
import csv
import json
import math
import sys


def lines(path):
    with open(path, encoding="utf-8") as f:
        for text in f:
            if text.strip():
                yield json.loads(text)


def table(path):
    runs = {}
    for d in lines(path):
        r = runs.setdefault(d["run"], {"items": 0})
        if d["record"] == "start":
            r.update(started=d["started"], candidate=d["candidate"])
        elif d["record"] == "item":
            r["items"] += 1
        elif d["record"] == "end":
            r.update(how=d["how"], score=d["score"], band=d["band"])
    for rid, r in runs.items():
        print(rid, r.get("started"), r.get("candidate"), r.get("score"), r.get("band"),
              r["items"], r.get("how"))


def run(path, rid):
    for d in lines(path):
        if d["run"] == rid and d["record"] == "item":
            print(d["item"], d.get("typed", d.get("picks")), d["correct"], d["seconds"])


def answers(path):
    starts = {}
    out = csv.writer(sys.stdout)
    out.writerow(["run", "candidate", "started", "item", "answer", "correct", "seconds", "at"])
    for d in lines(path):
        if d["record"] == "start":
            starts[d["run"]] = (d["candidate"], d["started"])
        elif d["record"] == "item":
            candidate, started = starts.get(d["run"], (None, None))
            out.writerow([d["run"], candidate, started, d["item"], d.get("typed", d.get("picks")),
                          int(d["correct"]), d["seconds"], d.get("at")])


def items(path):
    right = {}
    rated = set()
    for d in lines(path):
        if d["record"] == "item" and d["correct"]:
            right.setdefault(d["run"], set()).add(d["item"])
        elif d["record"] == "end" and d["how"] in ("finished", "time-out"):
            rated.add(d["run"])
    used = [right.get(r, set()) for r in rated]
    n = len(used)
    totals = [len(s) for s in used]
    for i in range(1, 81):
        x = [1 if i in s else 0 for s in used]
        rest = [t - xi for t, xi in zip(totals, x)]
        mx, my = sum(x) / n, sum(rest) / n
        sxy = sum((a - mx) * (b - my) for a, b in zip(x, rest))
        sxx = sum((a - mx) ** 2 for a in x)
        syy = sum((b - my) ** 2 for b in rest)
        r = sxy / math.sqrt(sxx * syy) if sxx > 0 and syy > 0 else None
        print(i, mx, r)


if __name__ == "__main__":
    view, path = sys.argv[1], sys.argv[2]
    if view == "table":
        table(path)
    elif view == "run":
        run(path, sys.argv[3])
    elif view == "answers":
        answers(path)
    elif view == "items":
        items(path)
