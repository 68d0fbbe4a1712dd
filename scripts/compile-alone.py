#!/usr/bin/env python3
"""Compiles sources on their own (syntax only), each with its target's flags.

A unity build compiles a target's sources in batches, so a file that uses a name without
including its header still builds there when an earlier file of its batch included it; the
file-by-file build (an engineer's edit loop) then fails. This takes the flags from a build
folder's compile_commands.json (plain or unity: a unity batch lends its flags to every file
it includes) and runs the compiler with -fsyntax-only on each file named, headers included
(a header is checked as a file of its own, with the flags of a source beside it).

Usage: compile-alone.py BUILD_DIR [--jobs N] (--changed-since REV | --all | FILE...)
  --changed-since REV   the tracked .cpp and .h files changed between REV and the work tree
  --all                 every source the build compiles
Exit status 1 when a file does not compile alone.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^#include\s+"([^"]+)"', re.M)


def load_commands(build_dir):
    """Maps each source's absolute path to (directory, argument list) for compiling it."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    commands = {}
    for e in entries:
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        directory = e["directory"]
        path = os.path.normpath(os.path.join(directory, e["file"]))
        sources = [path]
        if "/Unity/unity_" in path:
            with open(path) as f:
                sources = [os.path.normpath(os.path.join(os.path.dirname(path), s)) for s in INCLUDE.findall(f.read())]
        for s in sources:
            commands.setdefault(s, (directory, args, path))
    return commands


def syntax_command(args, unit, source):
    """The compile line of `unit` turned into a syntax-only check of `source`."""
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a == unit:
            continue
        # A ccache launcher before the compiler would only cache nothing here.
        if not out and os.path.basename(a) == "ccache":
            continue
        out.append(a)
    lang = ["-x", "c++-header"] if source.endswith(".h") else []
    return out + ["-fsyntax-only"] + lang + [source]


def changed_files(root, rev):
    res = subprocess.run(["git", "-C", root, "diff", "--name-only", "--diff-filter=AMR", rev, "--", "*.cpp", "*.h"],
                         capture_output=True, text=True, check=True)
    return [os.path.join(root, p) for p in res.stdout.split()]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build_dir")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    p.add_argument("--changed-since")
    p.add_argument("--all", action="store_true")
    p.add_argument("files", nargs="*")
    a = p.parse_intermixed_args()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    commands = load_commands(os.path.abspath(a.build_dir))
    if a.all:
        files = sorted(s for s in commands if s.startswith(root + "/") and "/build" not in s[len(root):])
    elif a.changed_since:
        files = changed_files(root, a.changed_since)
    else:
        files = [os.path.abspath(f) for f in a.files]

    jobs = []
    for f in files:
        cmd = commands.get(f)
        if cmd is None and f.endswith(".h"):
            # A header takes the flags of a source in its own folder (or the nearest above).
            folder = os.path.dirname(f)
            while cmd is None and folder.startswith(root) and folder != root:
                cmd = next((commands[s] for s in sorted(commands) if os.path.dirname(s) == folder), None)
                folder = os.path.dirname(folder)
        if cmd is None:
            continue  # not built by this folder (another platform's file, a test helper, ...)
        directory, args, unit = cmd
        jobs.append((f, directory, syntax_command(args, unit, f)))

    def run(job):
        f, directory, cmd = job
        with tempfile.TemporaryDirectory() as tmp:
            # A header checked alone would otherwise leave a .gch beside it.
            r = subprocess.run(cmd + (["-o", os.path.join(tmp, "h.gch")] if f.endswith(".h") else []),
                               cwd=directory, capture_output=True, text=True)
        return f, r.returncode, r.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for f, rc, err in pool.map(run, jobs):
            if rc != 0:
                failed.append(f)
                sys.stderr.write(err)
    rel = [os.path.relpath(f, root) for f in failed]
    print(f"{len(jobs)} files compiled on their own; {len(failed)} do not compile alone" +
          (": " + " ".join(rel) if rel else "."))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
