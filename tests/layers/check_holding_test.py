#!/usr/bin/env python3
"""The holding check on a small tree built here: the job rules may read who holds a job,
another road that asks them passes, a reader named for display passes, and each private
copy of the rule is refused with its file, line and kind: the driver line's role read, a
line taken for holding or a job's lines counted, a driver's newest out-queue row read by
hand (typed through the record type or any name given to it, or as SQL in any case,
through MAX or a second name of the table), and any read of the driver lines or the
out-queue outside the named readers (by SQL name, record type, access object or header).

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
using Out = dict::MDTXOUT_Record;
bool holds(const Line& l) { return l.LINE_ROLE.empty(); }
auto newest = rows.orderBy(&Out::REC_ID, table::Descending);
auto n = count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?");
"""
ROAD = """#include "jobs/rules/job_holders.h"
// A road asks the rule; LINE_ROLE, inv_driv and MAX(REC_ID) in a comment are no copy.
bool mine = jobrules::holdsJob(road, job, driver).value_or(false);  // not mdtxout either
/* nor SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?
   in a block comment */
"""
# A reader named for display: it may read the lines, not decide who holds.
BOARD = "jobs/despatch/driverboard/board.cpp"
# A header of the queue's writer that gives the record type a name.
QUEUE_H = ("jobs/despatch/devices/device_queue.h", "#pragma once\nusing Queue = dict::MDTXOUT_Record;\n")

# (what is wrong, file, text, the line the check must print, more files)
CASES = [
    ("nothing: the road asks the rule", None, None, None, []),
    ("nothing: the board shows the lines", BOARD,
     '#include "dictionary/tables/inv_driv.h"\nauto r = rows("SELECT * FROM inv_driv WHERE DRIVER_CODE = ?");\n'
     "ACCESS_INV_DRIV.next();\n", None, []),
    ("nothing: a count allowed on its line, with why", "accounts/pay.cpp",
     "// holding-check: allowed (pay: each line is paid)\n"
     'auto n = count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?");\n', None, []),
    ("a road reads the line's role", "devices/server/reply.cpp",
     "bool his = line.LINE_ROLE.clip().empty();\n", "devices/server/reply.cpp:1: line-role", []),
    ("a road takes a line for holding", "jobs/booking/cancel.cpp",
     "auto on = jobrules::driverHasJob(road, job, driver);\n", "jobs/booking/cancel.cpp:1: line-is-held", []),
    ("a road counts the job's driver lines", "devices/server/reply.cpp",
     'auto n = numberOf("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {job});\n',
     "devices/server/reply.cpp:1: table", []),
    ("a display reader counts the job's driver lines", BOARD,
     'auto n = numberOf("select count(*) from inv_driv where JOB_NO = ?", {job});\n',
     BOARD + ":1: line-is-held", []),
    ("a display reader asks whether the job has a line", BOARD,
     "auto on = table::rowExists(ACCESS_INV_DRIV, dict::INV_DRIV_Record::JOB_NO_KEY, {jobNo});\n",
     BOARD + ":1: line-is-held", []),
    ("a road reads a newer queue row", "devices/server/send.cpp",
     "using Queue = dict::MDTXOUT_Record;\nauto later = table::gt(&Queue::REC_ID, recId);\n",
     "devices/server/send.cpp:2: newest-row", []),
    ("a road orders the queue newest first in SQL", "addons/queue.cpp",
     'auto sql = "SELECT * FROM mdtxout WHERE DRIVER = ? ORDER BY REC_ID DESC";\n', "addons/queue.cpp:1: newest-row",
     []),
    ("the send step takes MAX(REC_ID) of a driver's rows", "devices/server/send_cycle.cpp",
     'auto n = numberOf("SELECT MAX(REC_ID) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ?", {job, d});\n',
     "devices/server/send_cycle.cpp:1: newest-row", []),
    ("the send step reads the newest row through another name of the record type",
     "devices/server/send_cycle.cpp",
     "using Row = dict::MDTXOUT_Record;\nRows<Row>().orderBy(&Row::REC_ID, table::Descending).first(r);\n",
     "devices/server/send_cycle.cpp:2: newest-row", []),
    ("the queue monitor reads the newest row in lowercase SQL", "addons/devices/monitor.cpp",
     'st.run("select rec_id from mdtxout where driver = ? and job_no = ? order by rec_id desc limit 1");\n',
     "addons/devices/monitor.cpp:1: newest-row", []),
    ("the send step finds a newer row through a second name of the table", "devices/server/send_cycle.cpp",
     'st.run("SELECT q.REC_ID FROM mdtxout q WHERE NOT EXISTS (SELECT 1 FROM mdtxout n "\n'
     '       "WHERE n.DRIVER = q.DRIVER AND n.REC_ID > q.REC_ID)");\n',
     "devices/server/send_cycle.cpp:2: newest-row", []),
    ("a road reads the lines through the access object", "jobs/booking/cancel.cpp",
     "INV_DRIV.JOB_NO = job;\nif (ACCESS_INV_DRIV.tryFetch(dict::INV_DRIV_Record::JOB_NO_KEY) == 0) on = true;\n",
     "jobs/booking/cancel.cpp:2: table", []),
    ("a road reads the queue through a name a header gives its record type", "devices/server/reply.cpp",
     '#include "jobs/despatch/devices/device_queue.h"\n'
     "auto any = table::Rows<Queue>().where(table::eq(&Queue::JOB_NO, job)).exists();\n",
     "devices/server/reply.cpp:2: table", [QUEUE_H]),
    ("a road includes the driver lines' table", "web/portal/jobs.cpp",
     '#include "dictionary/tables/inv_driv.h"\n', "web/portal/jobs.cpp:1: table", []),
]


def main():
    script = sys.argv[1]
    failures = 0
    for name, path, text, expected, more in CASES:
        with tempfile.TemporaryDirectory() as tree:
            write(tree, "jobs/rules/job_holders.cpp", RULES)
            write(tree, "devices/server/road.cpp", ROAD)
            for extra_path, extra_text in more:
                write(tree, extra_path, extra_text)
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
