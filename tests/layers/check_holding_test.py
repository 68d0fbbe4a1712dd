#!/usr/bin/env python3
"""The holding check on a small tree built here: the job rules may read who holds a job,
another road that asks them passes, and each private copy of the rule elsewhere is
refused with its file, line and kind: the driver line's role read, a line taken for
holding, and a driver's newest out-queue row read by hand (typed, and as SQL text).

Usage: check_holding_test.py CHECK_HOLDING_SCRIPT
"""
import os
import subprocess
import sys
import tempfile


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


RULES = """#include "dictionary/reads/mdtxout.h"
bool holds(const Line& l) { return l.LINE_ROLE.empty(); }
auto newest = rows.orderBy(&Queue::REC_ID, table::Descending);
"""
ROAD = """#include "jobs/rules/job_holders.h"
// A road asks the rule; LINE_ROLE in a comment is no copy.
bool mine = jobrules::holdsJob(road, job, driver).value_or(false);
"""

# (what is wrong, file, text, the line the check must print)
CASES = [
    ("nothing: the road asks the rule", None, None, None),
    ("a road reads the line's role", "devices/server/reply.cpp",
     "bool his = line.LINE_ROLE.clip().empty();\n", "devices/server/reply.cpp:1: line-role"),
    ("a road takes a line for holding", "jobs/booking/cancel.cpp",
     "auto on = jobrules::driverHasJob(road, job, driver);\n", "jobs/booking/cancel.cpp:1: line-is-held"),
    ("a road reads a newer queue row", "devices/server/send.cpp",
     "// mdtxout\nauto later = table::gt(&Queue::REC_ID, recId);\n", "devices/server/send.cpp:2: newest-row"),
    ("a road orders the queue newest first in SQL", "addons/queue.cpp",
     'auto sql = "SELECT * FROM mdtxout WHERE DRIVER = ? ORDER BY REC_ID DESC";\n', "addons/queue.cpp:1: newest-row"),
]


def main():
    script = sys.argv[1]
    failures = 0
    for name, path, text, expected in CASES:
        with tempfile.TemporaryDirectory() as tree:
            write(tree, "jobs/rules/job_holders.cpp", RULES)
            write(tree, "devices/server/road.cpp", ROAD)
            if path:
                write(tree, path, text)
            run = subprocess.run([sys.executable, script, tree], capture_output=True, text=True)
            refused = run.returncode != 0
            if expected is None and refused:
                print(f"FAIL {name}: refused\n{run.stdout}")
                failures += 1
            elif expected is not None and (not refused or expected not in run.stdout):
                print(f"FAIL {name}: expected a refusal naming '{expected}'\n{run.stdout}")
                failures += 1
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
