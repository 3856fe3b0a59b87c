#!/usr/bin/env python3
"""Lists the includes that cross from one src/ folder into another, grouped
by the level of the including file and of the included one, and names every
include that goes from a lower level to a higher one.

Levels, from the bottom up (see the top of src/CMakeLists.txt):
  1 core      Qt-free files outside app/
  2 app-core  Qt-free files in app/ (the editor state, dispatch, preferences)
  3 ui-base   the small Qt base the windows are built on: ui/, and the
              context and platform the windows are handed
  4 windows   Qt files in the subsystem folders
  5 shell     the other Qt files in app/

Usage: scripts/include-levels.py [--list] [SRC_DIR]
Exits 1 when an include goes upwards or a Qt-free file includes a Qt header.
"""
import pathlib
import re
import sys

QT_FILE = re.compile(r"(_window|_dialog|_widget|_qt)\.(cpp|h)$")
# The UI base outside ui/: what the windows are handed (the running program's
# context and the platform).
UI_BASE = {"app_context_qt", "platform_qt"}
NAMES = {1: "core", 2: "app-core", 3: "ui-base", 4: "windows", 5: "shell"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def level(path: pathlib.PurePath) -> int:
    folder, stem = path.parts[0], path.stem
    if stem in UI_BASE or folder == "ui":
        return 3
    if not QT_FILE.search(path.name):
        return 2 if folder == "app" else 1
    return 5 if folder == "app" else 4


def main() -> int:
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    show_all = "--list" in sys.argv
    src = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent / "src")
    counts: dict[tuple[int, int], int] = {}
    upward = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or file.name == "main.cpp":
            continue
        rel = file.relative_to(src)
        for target in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
            to = pathlib.PurePath(target)
            if len(to.parts) < 2 or not (src / to).exists():
                continue
            if not QT_FILE.search(rel.name) and QT_FILE.search(to.name):
                upward.append(f"{rel} -> {target} (a Qt-free file)")
            if to.parts[0] == rel.parts[0]:
                continue
            pair = (level(rel), level(to))
            counts[pair] = counts.get(pair, 0) + 1
            if pair[1] > pair[0]:
                upward.append(f"{rel} -> {target}")
            if show_all:
                print(f"{NAMES[pair[0]]:>8} -> {NAMES[pair[1]]:<8} {rel} -> {target}")
    total = sum(counts.values())
    print(f"cross-folder includes: {total}")
    for (a, b), n in sorted(counts.items()):
        print(f"  {NAMES[a]:>8} -> {NAMES[b]:<8} {n}")
    into_app = sum(1 for f in src.rglob("*") if f.suffix in (".h", ".cpp") and f.relative_to(src).parts[0] != "app"
                   for t in INCLUDE.findall(f.read_text(encoding="utf-8", errors="replace")) if t.startswith("app/"))
    out_of_app = sum(1 for f in (src / "app").rglob("*") if f.suffix in (".h", ".cpp") and f.name != "main.cpp"
                     for t in INCLUDE.findall(f.read_text(encoding="utf-8", errors="replace"))
                     if "/" in t and not t.startswith("app/") and level(pathlib.PurePath(t)) >= 3)
    print(f"includes into app/ from other folders: {into_app}")
    print(f"includes of Qt headers of other folders from app/: {out_of_app}")
    print(f"upward includes: {len(upward)}")
    for line in upward:
        print(f"  {line}")
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main())
