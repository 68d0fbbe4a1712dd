#!/usr/bin/env python3
"""Counts the hand-typed SQL of the code above the platform and refuses a rise.

The figures, over the tracked sources outside tests/ and bench/:
  sql-literals      string literals that begin a SELECT, INSERT, UPDATE, DELETE or REPLACE
  raw-statements    statements opened by hand above the platform layer (db::Statement)
  columns-by-number result columns read by their position (.text(3), .integer(1), ...)
  filters-as-text   list filters written as SQL text above the platform (SqlList::setWhereText)
                    rather than as conditions of the row-query kit (SqlList::setWhere)
  fields-by-name    fields bound by their name as text above the platform (Binding::fieldNamed)
                    rather than by record member (Binding::field(&R::FIELD))
  web-list-names    web list columns and list declarations naming fields or SQL columns by string
                    (sortedColumn("Caption", "PFX:FIELD", ...), ListColumn's .field/.column/.sortExpression,
                    ListDecl's table/keyField/keyColumn/defaultOrder/uniqueColumns set by hand) rather than
                    by record member (sortedColumn("Caption", &R::FIELD, ...), keyedBy, orderedBy, uniqueBy)
  web-list-filters-as-text  web list filters written as SQL text (ListFilter{"..."}) rather than as
                    conditions of the row-query kit on the list's record
  web-hook-fields   form fields a web page's hook reads, sets or refuses by "PFX:FIELD" text
                    (call.fail("INV:SERVICE", ...)) rather than by record member
                    (call.fail(&INV_Record::SERVICE, ...)); portal code under web/ only
The ceilings stand in scripts/sql-counts.txt; a figure above its ceiling fails the check.
Lower a ceiling when the code falls below it (--write sets them to today's figures).
"""
import pathlib
import re
import subprocess
import sys

PATTERNS = {
    "sql-literals": (re.compile(r'"(SELECT|INSERT|UPDATE|DELETE|REPLACE) '), False),
    "raw-statements": (re.compile(r"\bdb::Statement\b|\bStatement [a-z_]\w*[({;]"), True),
    "columns-by-number": (re.compile(r"\.(text|integer|textView)\(\d+\)"), True),
    "filters-as-text": (re.compile(r"\bsetWhereText\("), True),
    "fields-by-name": (re.compile(r"\bBinding::fieldNamed\("), True),
    "web-list-names": (re.compile(r'\bsortedColumn\(\s*"[^"]*",\s*"|\.(?:field|column|sortExpression)\s*=(?!=)'
                                  r'|->(?:table|keyField|keyColumn|defaultOrder|uniqueColumns)\s*=(?!=)'), "web/"),
    "web-list-filters-as-text": (re.compile(r'\bListFilter\{\s*"'), "web/"),
    "web-hook-fields": (re.compile(r'\b(fail|text|set|get|field)\(\s*"[A-Z0-9_]{2,8}:[A-Z0-9_]+"'), "web/"),
}


def sources(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                         check=True).stdout.split()
    return [p for p in out if not p.startswith(("tests/", "bench/"))]


def count(root):
    figures = dict.fromkeys(PATTERNS, 0)
    for rel in sources(root):
        text = (root / rel).read_text(encoding="utf-8", errors="replace")
        for name, (pattern, where) in PATTERNS.items():
            # True: above the platform only; a folder: that folder only.
            if where is True and rel.startswith("platform/"):
                continue
            if isinstance(where, str) and not rel.startswith(where):
                continue
            figures[name] += len(pattern.findall(text))
    return figures


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else ".").resolve()
    ceilings_file = root / "scripts" / "sql-counts.txt"
    figures = count(root)
    if "--write" in sys.argv:
        ceilings_file.write_text("".join(f"{k} {v}\n" for k, v in figures.items()))
    ceilings = {}
    for line in ceilings_file.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, value = line.split()
            ceilings[name] = int(value)
    failed = False
    for name, value in figures.items():
        ceiling = ceilings.get(name)
        state = "ok" if ceiling is None or value <= ceiling else "ABOVE CEILING"
        print(f"hand SQL: {name} {value} (ceiling {ceiling}) {state}")
        failed |= state != "ok"
    if failed:
        print("Hand-typed SQL rose: use the data kit (unit of work, reads by key, reads by column name or member)"
              " or lower another figure.", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
