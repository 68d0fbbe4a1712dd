#!/usr/bin/env python3
"""Counts the prompt-and-entry pairs of dialogs and criteria windows still written by hand.

A raw pair is a `.prompt(...)` statement whose next statement declares the entry (or drop
list, shown value, option box, password or text box) of a value that is not a record
field: a local value (`Binding::local`) or the control's own (`Binding()`, a binding made
elsewhere). Not counted: a prompt before a record field's control (`f.entry(&R::NAME, ..)`,
`Binding::field`, `f.bind(..)`: a record form's), before a check box (it carries its own
text) or before a declared criterion. Criteria windows declare their criteria through
`ui::CriteriaFields`, which leaves no `.prompt(` statement, so the figure is what is left
to convert. Sources: tracked .cpp/.h outside platform/, tests/ and bench/ (the platform's
own patterns declare prompts by design).

  scripts/count-raw-criteria.py [ROOT] [--list]   the figure (and each pair's place)

Not a CI gate: a figure to read before and after converting windows.
"""
import pathlib
import re
import subprocess
import sys

CONTROL = re.compile(r"\.(entry|dropList|displayString|option|secret|text)\(")
RECORD_FIELD = re.compile(r"Binding::field|\.bind\(|\.\w+\(&\w+::|CriteriaFields")
COMMENT = re.compile(r"//[^\n]*")


def sources(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                         check=True).stdout.split()
    return [p for p in out if not p.startswith(("tests/", "bench/", "platform/"))]


def raw_pairs(text):
    """Yields the line of each raw pair's prompt."""
    text = COMMENT.sub("", text)
    offset = 0
    statements = []
    for part in text.split(";"):
        statements.append((offset, part))
        offset += len(part) + 1
    for (start, stmt), (_, nxt) in zip(statements, statements[1:]):
        if ".prompt(" in stmt and CONTROL.search(nxt) and not RECORD_FIELD.search(nxt):
            yield text.count("\n", 0, start + stmt.index(".prompt(")) + 1


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("-")]
    root = pathlib.Path(args[0] if args else ".").resolve()
    total = 0
    for rel in sources(root):
        lines = list(raw_pairs((root / rel).read_text(encoding="utf-8", errors="replace")))
        total += len(lines)
        if "--list" in sys.argv:
            for line in lines:
                print(f"{rel}:{line}")
    print(f"raw prompt-and-entry pairs: {total}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
