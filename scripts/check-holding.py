#!/usr/bin/env python3
"""Refuses a private copy of the rule of who holds a job.

Who holds a job is answered in one place, the job rules (jobs/rules/job_holders.h:
holdsJob, anyDriverHoldsJob, holdersOf, and the out-queue's newest and outdated device
rows). Every other source file asks them. Outside jobs/rules (and outside tests, bench
and the generated dictionary) a source file may not:
  line-role      name the driver line's role (LINE_ROLE), which records who holds;
  line-is-held   take a driver line for holding (driverHasJob, anyDriverOnJob);
  newest-row     read a driver's newer or newest out-queue row of a job (REC_ID compared
                 upwards, or the rows ordered by REC_ID descending), which decides whether
                 his device is to have the job.
A line that must stay may carry the comment "holding-check: allowed (<why>)".

Usage: scripts/check-holding.py [root]
"""
import pathlib
import re
import sys

SOURCE = {".h", ".hpp", ".cpp", ".cc"}
SKIPPED = {"build", "build-release", "var", ".git", "tests", "bench", "scripts", "artifacts"}
OWNER = pathlib.PurePosixPath("jobs/rules")
ALLOWED = "holding-check: allowed"

RULES = {
    "line-role": re.compile(r"\bLINE_ROLE\b"),
    "line-is-held": re.compile(r"\b(driverHasJob|anyDriverOnJob)\s*\("),
    "newest-row": re.compile(
        r"\b(gt|ge)\s*\(\s*&[\w:]*(MDTXOUT_Record|Queue|MdtRow)::REC_ID"
        r"|orderBy\s*\(\s*&[\w:]*(MDTXOUT_Record|Queue|MdtRow)::REC_ID\s*,\s*(table::)?(Descending|true)"
        r"|ORDER BY[^\"]*\bREC_ID DESC"
        r"|\bREC_ID\s*>=?\s*\?"
    ),
}
# The SQL forms count only in files that use the out-queue.
QUEUE = re.compile(r"mdtxout|MDTXOUT", re.I)


def sources(root):
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if rel.parts and rel.parts[0] in SKIPPED:
            continue
        if path.suffix in SOURCE and path.is_file():
            yield rel, path


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    for rel, path in sources(root):
        posix = pathlib.PurePosixPath(rel.as_posix())
        if posix.is_relative_to(OWNER) or str(posix).startswith("dictionary/"):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        usesQueue = bool(QUEUE.search(text))
        for number, line in enumerate(text.splitlines(), 1):
            if ALLOWED in line or line.lstrip().startswith("//"):
                continue
            for name, pattern in RULES.items():
                if name == "newest-row" and not usesQueue:
                    continue
                if pattern.search(line):
                    problems.append(f"{posix}:{number}: {name}: {line.strip()}")
    if problems:
        print("Who holds a job is the job rules' answer (jobs/rules/job_holders.h); a private copy:")
        for p in problems:
            print("  " + p)
        return 1
    print("check-holding: every road asks the job rules who holds a job")
    return 0


if __name__ == "__main__":
    sys.exit(main())
