#!/usr/bin/env python3
"""Refuses a private copy of the rule of who holds a job.

Who holds a job and what a driver's device may have are answered in one place, the job
rules (jobs/rules/job_holders.h). Every other source file asks them. Outside jobs/rules
(and outside tests, bench and the generated dictionary) a source file may not:
  table        read or write the driver lines (inv_driv) or the device out-queue (mdtxout)
               at all: by their SQL names, their record types, their access objects and
               buffers, their table headers, or a name given to their record types. Only the
               readers in READERS below may, each for the reason it gives (display, pay,
               reports, and the servers that carry the queue's rows to the devices);
  line-role    name the driver line's role (LINE_ROLE), which records who holds;
  line-is-held take a line for holding (driverHasJob, anyDriverOnJob), or count a job's
               driver lines;
  newest-row   read a driver's newer or newest out-queue row (REC_ID compared, MAX(REC_ID),
               or rows ordered by REC_ID descending; as SQL in any case or typed through any
               name of the record type), which decides whether his device is to have the job.
The last three hold in the readers too. A line that must stay may carry the comment
"holding-check: allowed (<why>)", on it or on the comment line just above it. Comments are not read.

Usage: scripts/check-holding.py [root]
"""
import pathlib
import re
import sys

SOURCE = {".h", ".hpp", ".cpp", ".cc"}
SKIPPED = {"build", "build-release", "var", ".git", "tests", "bench", "scripts", "artifacts"}
OWNER = pathlib.PurePosixPath("jobs/rules")
ALLOWED = "holding-check: allowed"

# The files (or folders, ending in '/') that may read the two tables, and why: each reads
# for what it shows, pays or prints, or carries the queue's rows to the devices; none
# decides who holds a job or what a device may have (that is asked of the job rules).
READERS = {
    # pay and reports
    "accounts/": "pay statements, period end, invoicing, archives and the printed reports read each "
    "line's pay and revenue",
    "services/pricing/": "pay: the job's cost is its lines' pay",
    "web/portal/web_pricing.cpp": "pay: a portal's price shows the lines' cost",
    "jobs/booking/job_pricing.cpp": "pay: the job form prices its lines",
    "integration/": "reports: transfer and milestone files name the job's drivers",
    "utilities/jobs/company_jobs.cpp": "reports: a company's jobs are copied out with their lines",
    "maintenance/library/vokmnt.cpp": "table maintenance lists every table by name",
    "desktop/demo/demo_company.cpp": "the demonstration company empties every table by name",
    # display
    "jobs/despatch/driverboard/": "display: the driver jobs board lists each driver's lines",
    "jobs/despatch/morelists/": "display: the driver and client job lists and the bulk move's list",
    "jobs/despatch/joblists/": "display: the job lists show each job's drivers",
    "jobs/despatch/boards/": "display: the boards show each job's drivers and its messages",
    "jobs/despatch/revenue/": "display: the revenue window shows the lines' split",
    "jobs/despatch/jobactions/job_action_parts.h": "display: the job action windows open the queue",
    "jobs/despatch/jobactions/job_action_unallocate.cpp": "display: the selected line's job and driver",
    "jobs/despatch/devicemsgs/device_msg_clear.cpp": "display: the clear window shows the line's driver",
    "jobs/despatch/devicemsgs/device_msg_windows.h": "display: the message windows' buffers",
    "jobs/subrecords/": "display: the job form's line list, detail and truck registration forms",
    "jobs/booking/windows/job_form_window.cpp": "display: the job form shows its lines",
    "jobs/booking/windows/job_form_window.h": "display: the job form shows its lines",
    "jobs/booking/windows/job_status_column.h": "display: the job list's status column",
    "jobs/booking/windows/booking_windows.h": "display: the booking windows' buffers",
    "jobs/booking/windows/update_inv_std.cpp": "display: the job form's line cells",
    "jobs/booking/windows/update_inv_zenta.cpp": "display: the job form's line cells",
    "jobs/booking/booking_sql.cpp": "display: the job form reads the lines it shows",
    "jobs/booking/booking_sql.h": "display: the job form reads the lines it shows",
    "jobs/booking/job_form_state.h": "display: the job form keeps the lines it shows",
    "jobs/booking/job_opening.cpp": "display: the job form opens with its lines",
    "jobs/booking/field_events.cpp": "display: the job form's fields fill the line it shows",
    "jobs/booking/job_save.h": "display: the job form's save takes the lines it shows",
    "addons/devices/": "display: the device queue monitor and its filter show the queue",
    "devices/body/operator_panel.cpp": "the server's panel queues the operator's test message",
    # carrying the queue's rows
    "devices/server/send_cycle.cpp": "the send step sends the queue's rows and marks them; which row "
    "goes or closes is asked of the job rules",
    "devices/server/send_cycle.h": "the send step's rows",
    "devices/server/reply_reader.cpp": "the reply reader sets aside a reply it cannot read",
    "devices/server/job_files.cpp": "the job check files the server queues and sends",
    "devices/fleet/fleet_server.cpp": "tarnCon's server sends and retries the queue's rows; which row "
    "goes or closes is asked of the job rules",
    "devices/messages/outgoing_messages.h": "the messages' text is made from a queue row",
    "jobs/despatch/devices/device_queue.h": "the one writer of queue rows",
}

# Files that still read or write the lines or the queue rows for a decision the job rules
# own; each is to call the rules instead. Allowed until then, and listed on every run.
MOVING = {
    "jobs/despatch/devices/device_queue.cpp": "queue rows: what a device may have is the rules' "
    "recorded fact",
    "devices/server/reply_handlers.cpp": "a reply's rows and the withdrawal's older rows",
    "jobs/booking/driver_lines.cpp": "the job form's line writes and counts",
    "jobs/booking/driver_lines.h": "the job form's line writes",
    "jobs/booking/job_cancel.cpp": "the cancel still includes the lines' reads",
    "jobs/booking/windows/update_inv_driv.cpp": "the line form's delete and change of driver",
    "jobs/despatch/jobactions/job_action_steps.cpp": "the take-off reads the driver's line itself",
    "jobs/booking/job_save.cpp": "the job form's resend resets a job row itself",
}

TABLES = r"inv_driv|mdtxout"
# A mention of either table: SQL name, record type, access object, buffer, header.
TABLE = re.compile(r"(?<![A-Za-z0-9])(" + TABLES + r")(?![A-Za-z0-9])", re.I)
# A name given to a record type: `using Out = dict::MDTXOUT_Record;`, a typedef, a template
# argument bound to a name.
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*[\w:]*?(INV_DRIV|MDTXOUT)_Record\b"
                   r"|\btypedef\s+[\w:]*?(INV_DRIV|MDTXOUT)_Record\s+(\w+)")
# The SQL forms of newest-row count only in files that use the out-queue.
QUEUE_USE = re.compile(r"mdtxout", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ROLE = re.compile(r"\bLINE_ROLE\b")
HELD = re.compile(r"\b(driverHasJob|anyDriverOnJob)\s*\(")
# A count of a job's lines, or whether it has one, taken for "someone is on it".
COUNT_SQL = re.compile(
    r"\bCOUNT\s*\([^\"]*\bFROM\s+inv_driv\b[^\"]*\bWHERE\b[^\"]*\bJOB_NO\s*=|\bEXISTS\s*\(\s*SELECT[^\"]*\bFROM\s+inv_driv\b"
    r"|\browExists\s*\(\s*ACCESS_INV_DRIV\s*,\s*[\w:]*JOB_NO_KEY\s*,\s*\{\s*[\w.]+\s*\}",
    re.I,
)
NEWEST_SQL = re.compile(
    r"\bORDER\s+BY\b[^\"]*\bREC_ID\s+DESC\b"
    r"|\bMAX\s*\(\s*(\w+\.)?REC_ID\s*\)"
    r"|\bREC_ID\s*(>|>=|<|<=)\s*[\w?(]",
    re.I,
)


def typed_rules(names):
    """The typed forms, through the record type or any name given to it."""
    queue = "|".join(sorted(names["MDTXOUT"]))
    lines = "|".join(sorted(names["INV_DRIV"]))
    newest = re.compile(
        r"\b(gt|ge|lt|le)\s*\(\s*&[\w:]*\b(" + queue + r")::REC_ID"
        r"|orderBy\s*\(\s*&[\w:]*\b(" + queue + r")::REC_ID\s*,\s*(table::)?(Descending|true)"
        r"|orderBy\s*\(\s*[\w:]*\b(" + queue + r")::\w+_KEY\s*,\s*(table::)?(Descending|true)"
    )
    count = re.compile(r"Rows\s*<\s*[\w:]*\b(" + lines + r")\s*>.*\.(count|exists)\s*\(")
    typed = re.compile(r"(?<![\w:])(" + queue + "|" + lines + r")(?![\w])")
    return newest, count, typed


def code_of(line):
    """The line without its // comment (a // inside a string literal stays)."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i]
        i += 1
    return line


def sources(root):
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if rel.parts and rel.parts[0] in SKIPPED:
            continue
        if path.suffix in SOURCE and path.is_file():
            yield pathlib.PurePosixPath(rel.as_posix()), path


def listed(posix, names):
    text = str(posix)
    for name in names:
        if text == name or (name.endswith("/") and text.startswith(name)):
            return True
    return False


def code_lines(text):
    """Each line's number and code, block comments and // comments dropped."""
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        if inside:
            end = line.find("*/")
            if end < 0:
                continue
            line, inside = line[end + 2 :], False
        while True:
            code = code_of(line)
            start = code.find("/*")
            if start < 0:
                break
            end = code.find("*/", start + 2)
            if end < 0:
                line, inside = code[:start], True
                break
            line = code[:start] + " " + code[end + 2 :]
        yield number, line, code_of(line)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    files = list(sources(root))
    texts = {posix: path.read_text(encoding="utf-8", errors="replace") for posix, path in files}
    # The names given to the record types: a file's own and those of the headers it includes.
    declared = {}
    for posix, text in texts.items():
        found = {"MDTXOUT": set(), "INV_DRIV": set()}
        for m in ALIAS.finditer(text):
            if m.group(1):
                found[m.group(2).upper()].add(m.group(1))
            else:
                found[m.group(3).upper()].add(m.group(4))
        declared[str(posix)] = found
    problems = []
    for posix, text in texts.items():
        if posix.is_relative_to(OWNER) or str(posix).startswith("dictionary/"):
            continue
        moving = listed(posix, MOVING)
        may_read = moving or listed(posix, READERS)
        names = {"MDTXOUT": {"MDTXOUT_Record"}, "INV_DRIV": {"INV_DRIV_Record"}}
        for source in [str(posix)] + INCLUDE.findall(text):
            for table, given in declared.get(source, {}).items():
                names[table] |= given
        newest_typed, count_typed, typed = typed_rules(names)
        uses_queue = bool(QUEUE_USE.search(text))
        lines = text.splitlines()
        for number, raw, code in code_lines(text):
            above = lines[number - 2] if number > 1 else ""
            if ALLOWED in raw or (ALLOWED in above and above.lstrip().startswith("//")) or moving:
                continue
            found = []
            if ROLE.search(code):
                found.append("line-role")
            if HELD.search(code) or COUNT_SQL.search(code) or count_typed.search(code):
                found.append("line-is-held")
            if (uses_queue and NEWEST_SQL.search(code)) or newest_typed.search(code):
                found.append("newest-row")
            if not may_read and (TABLE.search(code) or typed.search(code)):
                found.append("table")
            for name in found:
                problems.append(f"{posix}:{number}: {name}: {raw.strip()}")
    waiting = sorted(str(p) for p in texts if listed(p, MOVING))
    if waiting:
        print("check-holding: still to call the job rules instead of their own reads:")
        for name in waiting:
            why = next(w for n, w in MOVING.items() if name == n or (n.endswith("/") and name.startswith(n)))
            print(f"  {name}: {why}")
    if problems:
        print("Who holds a job is the job rules' answer (jobs/rules/job_holders.h); a private copy:")
        for p in problems:
            print("  " + p)
        print("(a reader for display, pay or reports is named in scripts/check-holding.py's READERS)")
        return 1
    print("check-holding: every road asks the job rules who holds a job")
    return 0


if __name__ == "__main__":
    sys.exit(main())
