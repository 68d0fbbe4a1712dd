#!/usr/bin/env python3
"""Refuses an #include that runs upward through the layers.

Each source folder belongs to a unit; a unit may include itself and the units it is
allowed below. The platform knows nothing of couriers; the subsystems follow the links
between the system's libraries (vokinv links vokrep and vokother, vokpcj links vokinv
and vokrep, vokmnt links vokinv and vokpcj; every library links vokglob); programs,
tests and benchmarks stand on top. Usage: scripts/check-layers.py [root]
"""
import os
import re
import sys

# Longest matching prefix names the unit of a path.
UNITS = {
    "platform/core": "core",
    "platform/base": "base",
    "platform/db": "db",
    "platform/table": "table",
    "platform/security": "security",
    "platform/ui": "ui",
    "platform/net": "net",
    "platform/report": "report",
    "platform/web": "web-kit",
    "platform/service": "service-kit",
    "platform/qt": "qt",
    "platform/service/qt": "service-qt",
    "dictionary": "glob",
    "services": "glob",
    "warehouse": "vokwh",
    "reports": "vokrep",
    "accounts/library/vokrep": "vokrep",
    "accounts/library/vokother": "vokother",
    "accounts/library/vokpcj": "vokpcj",
    "accounts/periodend": "vokother",
    "accounts": "accounts",
    "jobs": "vokinv",
    "maintenance": "vokmnt",
    "addons": "vokx",
    "devices": "devices",
    "integration": "integration",
    # The integration programs are thin executables; talmer brings the desktop's renderer
    # and script reader.
    "integration/program": "top",
    "web": "portals",
    "booking": "portals",
    "utilities": "utilities",
    # The thin program: the renderer and the login kit's windows, as the desktop's.
    "utilities/program": "top",
    "desktop": "top",
    "tests": "top",
    "bench": "top",
}

PLATFORM = {"base", "db", "table", "security", "ui", "net", "report", "web-kit", "service-kit"}
GLOB = PLATFORM | {"glob"}

ALLOWED = {
    "base": set(),
    "db": {"base"},
    "table": {"base", "db"},
    "security": {"base", "db"},
    "ui": {"base", "db", "table"},
    "net": {"base", "db", "security"},
    "report": {"base", "db", "table", "ui"},
    "web-kit": {"base", "db", "table", "security"},
    # The service skeleton; the window runtime only for its optional status window.
    "service-kit": {"base", "db", "table", "ui"},
    "qt": {"base", "db", "table", "ui", "report"},
    # The Qt host of a background program's windows.
    "service-qt": {"base", "db", "table", "ui", "report", "service-kit", "qt"},
    "glob": PLATFORM,
    "vokwh": GLOB,
    "vokrep": GLOB,
    "vokother": GLOB | {"vokwh"},
    # The accounting folders hold the documents (vokrep), receivables (vokpcj) and
    # period end (vokother); until they are split by library they may use all three.
    "accounts": GLOB | {"vokwh", "vokrep", "vokother", "vokpcj", "vokinv"},
    "vokinv": GLOB | {"vokrep", "vokother", "vokwh"},
    "vokpcj": GLOB | {"vokinv", "vokrep", "vokother", "vokwh"},
    "vokmnt": GLOB | {"vokinv", "vokpcj", "vokrep", "vokother", "vokwh"},
    # The add-on screens queue device rows through the despatch code's out-queue writers
    # and book refused partner files through the partner service's import.
    "vokx": GLOB | {"vokinv", "integration"},
    # The device message servers reuse the out-queue rows and message words of jobs/despatch.
    "devices": GLOB | {"vokinv"},
    # The report scheduler runs the KPI workbook and the clients-not-trading list.
    "integration": GLOB | {"vokrep", "vokother", "vokwh", "vokinv", "accounts"},
    "portals": GLOB,
    "utilities": GLOB | {"vokrep"},
}

# The process-wide set-up of platform/core stands below every unit and uses none.
ALLOWED["core"] = set()
for _unit in ALLOWED:
    if _unit != "core":
        ALLOWED[_unit].add("core")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_of(path):
    best = None
    for prefix, unit in UNITS.items():
        if path == prefix or path.startswith(prefix + "/") or path.startswith(prefix + "."):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, unit)
    return best[1] if best else None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for top in sorted({prefix.split("/")[0] for prefix in UNITS}):
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp", ".hpp", ".cc")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root)
                unit = unit_of(rel)
                if unit is None or unit == "top":
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if "/" not in target:
                        continue
                    other = unit_of(target)
                    if other is None or other == unit or other in ALLOWED[unit]:
                        continue
                    problems.append(f"{rel}: includes {target} ({unit} may not use {other})")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) run upward through the layers", file=sys.stderr)
        return 1
    print("layers: every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
