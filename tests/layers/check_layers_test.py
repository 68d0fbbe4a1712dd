#!/usr/bin/env python3
"""The layer check on a small tree (tests/layers/tree): the tree as it stands passes, and
each deliberately wrong change is refused with the file, include or links named: an
include upward inside the platform, an include between two libraries that do not link
each other, a platform library that links one above it to make its include pass, two
libraries that link each other (directly, and round three), a job rule library that
links the windows (directly, and through another library), and the portals' web kit
that links them through a platform library.

Usage: check_layers_test.py CHECK_LAYERS_SCRIPT
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def add_line(path, line):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(line + "\n" + text)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def rules_library(tree, link):
    """A job rule library under jobs/rules that links `link`."""
    write(os.path.join(tree, "jobs/rules/CMakeLists.txt"),
          f"add_library(demo_rules STATIC stage_rules.cpp)\ntarget_link_libraries(demo_rules PUBLIC demo_base {link})\n")
    write(os.path.join(tree, "jobs/rules/stage_rules.cpp"), '#include "platform/base/text.h"\n')


def web_kit(tree, link):
    """The portals' web kit under platform/web that links `link`."""
    write(os.path.join(tree, "platform/web/CMakeLists.txt"),
          f"add_library(demo_web STATIC server.cpp)\ntarget_link_libraries(demo_web PUBLIC demo_base {link})\n")
    write(os.path.join(tree, "platform/web/server.cpp"), '#include "platform/base/text.h"\n')


# (what is wrong, the change, the line the check must print)
CASES = [
    ("nothing: every include follows a link", lambda tree: None, None),
    (
        "the base includes the window library above it",
        lambda tree: add_line(os.path.join(tree, "platform/base/text.cpp"), '#include "platform/ui/window.h"'),
        "platform/base/text.cpp: includes platform/ui/window.h (demo_base does not link demo_ui)",
    ),
    (
        "accounts include warehouse without linking it",
        lambda tree: add_line(os.path.join(tree, "accounts/invoice.h"), '#include "warehouse/stock.h"'),
        "accounts/invoice.h: includes warehouse/stock.h (demo_accounts does not link demo_warehouse)",
    ),
    (
        "a platform library links a business library to include it",
        lambda tree: (
            add_line(os.path.join(tree, "platform/ui/window.cpp"), '#include "warehouse/stock.h"'),
            add_line(os.path.join(tree, "platform/ui/CMakeLists.txt"),
                     "target_link_libraries(demo_ui PRIVATE demo_warehouse)"),
        ),
        "platform/ui: demo_ui links demo_warehouse (the platform links nothing above it)",
    ),
    (
        "two business libraries link each other to include each other",
        lambda tree: (
            add_line(os.path.join(tree, "accounts/invoice.h"), '#include "warehouse/stock.h"'),
            add_line(os.path.join(tree, "warehouse/stock.cpp"), '#include "accounts/invoice.h"'),
            add_line(os.path.join(tree, "accounts/CMakeLists.txt"),
                     "target_link_libraries(demo_accounts PUBLIC demo_warehouse)"),
            add_line(os.path.join(tree, "warehouse/CMakeLists.txt"),
                     "target_link_libraries(demo_warehouse PUBLIC demo_accounts)"),
        ),
        "accounts: demo_accounts -> demo_warehouse -> demo_accounts (libraries that link each other)",
    ),
    (
        "three libraries link round in a ring",
        lambda tree: (
            write(os.path.join(tree, "jobs/lists/CMakeLists.txt"),
                  "add_library(demo_lists STATIC lists.cpp)\ntarget_link_libraries(demo_lists PUBLIC demo_accounts)\n"),
            write(os.path.join(tree, "jobs/lists/lists.cpp"), ""),
            add_line(os.path.join(tree, "accounts/CMakeLists.txt"),
                     "target_link_libraries(demo_accounts PUBLIC demo_warehouse)"),
            add_line(os.path.join(tree, "warehouse/CMakeLists.txt"),
                     "target_link_libraries(demo_warehouse PUBLIC demo_lists)"),
        ),
        "accounts: demo_accounts -> demo_warehouse -> demo_lists -> demo_accounts (libraries that link each other)",
    ),
    (
        "a job rule library links the window library",
        lambda tree: rules_library(tree, "demo_ui"),
        "jobs/rules: demo_rules -> demo_ui (a job rule library links no windows)",
    ),
    (
        "a job rule library links the windows through another library",
        lambda tree: rules_library(tree, "demo_warehouse"),
        "jobs/rules: demo_rules -> demo_warehouse -> demo_ui (a job rule library links no windows)",
    ),
    (
        "the portals' web kit links the windows through a platform library",
        lambda tree: (
            write(os.path.join(tree, "platform/service/CMakeLists.txt"),
                  "add_library(demo_service STATIC program.cpp)\n"
                  "target_link_libraries(demo_service PUBLIC demo_base demo_ui)\n"),
            write(os.path.join(tree, "platform/service/program.cpp"), ""),
            web_kit(tree, "demo_service"),
        ),
        "platform/web: demo_web -> demo_service -> demo_ui (the portals' web kit links no windows)",
    ),
]


def main(script):
    failures = []
    for what, change, expected in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            tree = os.path.join(scratch, "tree")
            shutil.copytree(os.path.join(HERE, "tree"), tree)
            change(tree)
            run = subprocess.run([sys.executable, script, tree], capture_output=True, text=True)
            lines = run.stdout.splitlines()
            if expected is None:
                if run.returncode != 0:
                    failures.append(f"{what}: refused with {run.returncode}:\n{run.stdout}{run.stderr}")
            elif run.returncode != 1 or lines[:1] != [expected]:
                failures.append(f"{what}: expected exit 1 and\n  {expected}\ngot {run.returncode} and\n{run.stdout}")
        print(("FAILED " if failures and failures[-1].startswith(what) else "ok     ") + what)
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
