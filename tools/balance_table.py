#!/usr/bin/env python3
"""Writes the balance table into README.md from the bot's figures.

    python3 tools/balance_table.py REPORT.json README.md

REPORT.json is what `maplesweep --autoplay --autoplay-report FILE` writes. The table goes
between the lines `<!-- balance:begin -->` and `<!-- balance:end -->` of the README (`make
balance` plays every level at a person's pace and runs this)."""
import json
import sys


def minutes(s):
    return "-" if s is None or s < 0 else "%.1f" % (s / 60.0)


def table(report):
    rows = ["| level | done | minutes | trips (tied bags in a zone) | coins earned | coins spent | "
            "rake affordable (min) | blower affordable (min) | vacuum affordable (min) | purchases |",
            "|---|---|---|---|---|---|---|---|---|---|"]
    for l in report["levels"]:
        buys = len(l["purchases"])
        last = max([p["time"] for p in l["purchases"]], default=-1)
        rows.append("| %d | %s | %s | %d (%d tied) | %.0f | %.0f | %s | %s | %s | %d (last at %s min) |" % (
            l["level"], "yes" if l["completed"] else "no",
            minutes(l["seconds"]) if l["completed"] else "-", l["trips"], l.get("zoneTrips", 0),
            l["earned"], l["spent"],
            minutes(l["rakeAffordable"]), minutes(l["blowerAffordable"]),
            minutes(l["vacuumAffordable"]), buys, minutes(last)))
    if not report["ok"]:
        rows.append("")
        rows.append("The bot did not finish: %s." % report["why"])
    return "\n".join(rows)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        report = json.load(f)
    with open(sys.argv[2]) as f:
        text = f.read()
    begin, end = "<!-- balance:begin -->", "<!-- balance:end -->"
    if begin not in text or end not in text:
        sys.exit("%s: no %s ... %s lines to put the table between" % (sys.argv[2], begin, end))
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(sys.argv[2], "w") as f:
        f.write(head + begin + "\n" + table(report) + "\n" + end + tail)
    print(table(report))


if __name__ == "__main__":
    main()
