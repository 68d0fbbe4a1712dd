#!/usr/bin/env python3
"""Refuses an #include that runs against the link graph.

The layers are the libraries' links, read from the build files (CMakeLists.txt and the
*.cmake files they include): a library's sources are its add_library and target_sources
lists, and a header belongs to the library whose sources stand in its folder (or the
nearest folder above that has some). A file of library A may include a header of
library B only when A links B, directly or through the libraries it links
(target_link_libraries). The platform (platform/*) knows nothing of couriers: a
platform library that links a library outside the platform is refused too. The links
have no cycle: libraries that link each other (directly or round several) are refused,
since neither then stands above the other. A job rule library (under jobs/rules) and
the portals' web kit (platform/web) link no windows: neither the window libraries of
the platform (platform/ui, platform/qt) nor any *_windows library, directly or through
what it links. Programs, tests and benchmarks stand on top and are not checked.

Usage: scripts/check-layers.py [root]    (--graph prints the libraries and their links)
"""
import os
import re
import sys

SOURCE = (".h", ".hpp", ".cpp", ".cc")
SKIPPED = {"build", "var", ".git", "tests", "bench", "cmake", "scripts"}
KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "MODULE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL"}
COMMAND = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def commands(text):
    """The commands of a CMake file as (name, words), comments dropped; branches of if()
    are all read, so a library is the union of what any configuration gives it."""
    text = re.sub(r"#[^\n]*", "", text)
    at = 0
    while (m := COMMAND.search(text, at)) is not None:
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.group(1).lower(), text[m.end() : i - 1].split()
        at = i


def build_folder(root, folder, name):
    """The folder CMake reads a file from: a CMakeLists.txt its own, an included *.cmake
    the nearest folder above it (or its own) that has a CMakeLists.txt."""
    if name == "CMakeLists.txt":
        return folder
    at = folder
    while at and not os.path.exists(os.path.join(root, at, "CMakeLists.txt")):
        at = os.path.dirname(at)
    return at


ROOT = "\x00"
BUILT = "\x01"


def source_path(current, word):
    """A source named in a build file, as a path from the root."""
    if word.startswith(ROOT):
        return os.path.normpath(word[1:].lstrip("/") or ".")
    return os.path.normpath(os.path.join(current, word))


def read_libraries(root):
    """name -> {"home": folder of its add_library, "sources": paths, "links": names}, and
    the programs' own sources."""
    libraries, programs, executables = {}, set(), set()

    def library(name, home):
        return libraries.setdefault(name, {"home": home, "sources": set(), "links": set()})

    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel
        dirs[:] = sorted(d for d in dirs if not (rel == "" and d in SKIPPED))
        for name in sorted(files):
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            current = build_folder(root, rel, name)
            # Paths from the source tree start with ROOT; built files are no one's sources.
            variables = {"CMAKE_CURRENT_SOURCE_DIR": ROOT + current, "CMAKE_CURRENT_LIST_DIR": ROOT + rel,
                         "PROJECT_SOURCE_DIR": ROOT,
                         "CMAKE_SOURCE_DIR": ROOT, "CMAKE_CURRENT_BINARY_DIR": BUILT, "CMAKE_BINARY_DIR": BUILT}
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for command, words in commands(text):
                words = " ".join(re.sub(r"\$\{(\w+)\}", lambda m: variables.get(m.group(1), ""), w) for w in words)
                words = words.replace('"', " ").split()
                if not words or words[0] in KEYWORDS:
                    continue
                if command == "set":
                    # Both branches of an if() count: a list keeps every value it is given.
                    variables[words[0]] = " ".join([variables.get(words[0], "")] + words[1:]).strip()
                elif command == "add_executable":
                    executables.add(words[0])
                    programs.update(source_path(current, w) for w in words[1:] if w.endswith(SOURCE))
                elif command in ("add_library", "target_sources"):
                    lib = library(words[0], current)
                    if command == "add_library":
                        lib["home"] = current
                    for w in words[1:]:
                        if w.endswith(SOURCE) and BUILT not in w and not w.startswith("$"):
                            lib["sources"].add(source_path(current, w))
                elif command == "target_link_libraries":
                    lib = library(words[0], current)
                    for w in words[1:]:
                        m = re.match(r"\$<LINK_LIBRARY:\w+,(\w+)>$", w)
                        lib["links"].add(m.group(1) if m else w)
    for name in executables:
        libraries.pop(name, None)
    for lib in libraries.values():
        lib["links"] = {name for name in lib["links"] if name in libraries}
    return libraries, programs


def reach(libraries):
    """Every library with the libraries it links, directly or through others."""
    out = {}
    for name in libraries:
        seen, todo = set(), [name]
        while todo:
            for other in libraries[todo.pop()]["links"]:
                if other not in seen:
                    seen.add(other)
                    todo.append(other)
        out[name] = seen
    return out


class Owners:
    """Which libraries a path belongs to: the libraries whose sources stand in its folder
    or the nearest folder above with sources; else those whose build file is above it."""

    def __init__(self, libraries):
        self.files, self.folders, self.homes = {}, {}, {}
        for name, lib in libraries.items():
            for source in lib["sources"]:
                self.files.setdefault(source, set()).add(name)
                self.folders.setdefault(os.path.dirname(source), set()).add(name)
            self.homes.setdefault(lib["home"], set()).add(name)

    def of(self, path):
        if path in self.files:
            return self.files[path]
        for table in (self.folders, self.homes):
            at = os.path.dirname(path)
            while True:
                if at in table and at != "":
                    return table[at]
                if not at:
                    break
                at = os.path.dirname(at)
        return set()


def platform_library(lib):
    return lib["home"] == "platform" or lib["home"].startswith("platform/")


def window_library(name, lib):
    home = lib["home"]
    return name.endswith("_windows") or any(home == f or home.startswith(f + "/") for f in WINDOW_FOLDERS)


def windowless(lib):
    """Why the library may link no windows, or None when it may."""
    for folder, why in WINDOWLESS.items():
        if lib["home"] == folder or lib["home"].startswith(folder + "/"):
            return why
    return None


WINDOW_FOLDERS = ("platform/ui", "platform/qt")
WINDOWLESS = {"jobs/rules": "a job rule library links no windows",
              "platform/web": "the portals' web kit links no windows"}


def path_between(libraries, start, goal):
    """The shortest chain of links from start to goal (both included), or None."""
    before, todo = {start: None}, [start]
    while todo:
        at = todo.pop(0)
        for other in sorted(libraries[at]["links"]):
            if other == goal:
                chain = [goal, at]
                while before[chain[-1]] is not None:
                    chain.append(before[chain[-1]])
                return chain[::-1]
            if other not in before:
                before[other] = at
                todo.append(other)
    return None


def cycles(libraries, reached):
    """One chain per group of libraries that link each other: from the group's first
    name round to it again."""
    out, seen = [], set()
    for name in sorted(libraries):
        if name in seen or name not in reached[name]:
            continue
        group = {other for other in reached[name] if name in reached[other]} | {name}
        seen |= group
        out.append(path_between(libraries, name, name))
    return out


def check(root):
    libraries, programs = read_libraries(root)
    reached = reach(libraries)
    owners = Owners(libraries)
    problems = []
    for name, lib in sorted(libraries.items()):
        if platform_library(lib):
            for other in sorted(lib["links"]):
                if not platform_library(libraries[other]):
                    problems.append(f"{lib['home']}: {name} links {other} (the platform links nothing above it)")
    for chain in cycles(libraries, reached):
        problems.append(f"{libraries[chain[0]]['home']}: {' -> '.join(chain)} (libraries that link each other)")
    for name, lib in sorted(libraries.items()):
        why = windowless(lib)
        if not why:
            continue
        for other in sorted(reached[name]):
            if window_library(other, libraries[other]):
                chain = path_between(libraries, name, other)
                problems.append(f"{lib['home']}: {' -> '.join(chain)} ({why})")
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel
        dirs[:] = sorted(d for d in dirs if not (rel == "" and d in SKIPPED))
        for file in sorted(files):
            if not file.endswith(SOURCE):
                continue
            path = os.path.join(rel, file)
            if path in programs:
                continue  # programs stand on top
            mine = owners.of(path)
            if not mine:
                continue  # a program's own file: programs stand on top
            with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if "/" not in target:
                    continue
                theirs = owners.of(os.path.normpath(target))
                if not theirs or theirs & mine:
                    continue
                if any(theirs & reached[m] for m in mine):
                    continue
                problems.append(
                    f"{path}: includes {target} ({'/'.join(sorted(mine))} does not link {'/'.join(sorted(theirs))})"
                )
    return libraries, problems


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    libraries, problems = check(root)
    if "--graph" in argv:
        for name, lib in sorted(libraries.items()):
            folders = sorted({os.path.dirname(s) for s in lib["sources"]})
            print(f"{name} [{', '.join(folders)}] -> {', '.join(sorted(lib['links']))}")
        # Folders not yet one library's: the next splits.
        for folder, names in sorted(Owners(libraries).folders.items()):
            if len(names) > 1:
                print(f"folder {folder} holds {', '.join(sorted(names))}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) or link(s) run against the link graph", file=sys.stderr)
        return 1
    print("layers: every include follows a link")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
