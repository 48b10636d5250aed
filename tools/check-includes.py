#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

The layers, bottom to top, are the table below: a file may include files of
its own layer and of layers listed before it, never one listed after it.
A folder of code that is not in the table is an error too, so a new folder
has to be given its place here, and the README's layout table must list the
same layers in the same order, so that the two cannot drift apart.

    python3 tools/check-includes.py            check, list each upward include
    python3 tools/check-includes.py --counts   also count includes per pair of layers
"""
import os
import re
import sys

# Bottom to top. An entry names a folder (its files and subfolders), or a
# single file where one file sits apart from its folder's layer.
LAYERS = [
    "platform",
    "engine/support",
    "engine/blend",
    "engine/image",
    "engine/compose",
    "engine/scene3d",
    "engine/text",
    "engine/document",
    "engine/history",
    "engine/filter",
    "engine/brush",
    "engine/edit",
    "engine/view",
    "engine/file",
    "engine/session",
    "l10n",
    "app",
    "ui/kit",
    "ui/toolbars",
    "ui/dialogs",
    "ui/canvas",
    "ui/panels",
    "ui/shell",
    "app/main.cpp",
]

# Tests sit on top of what they test; the engine's own tests must not reach
# the widgets, so an engine fault can be shown without a display.
TEST_LAYERS = {
    "tests/engine": "engine/session",
    "tests/platform": "platform",
}

CODE_ROOTS = ["platform", "engine", "l10n", "app", "ui", "tests/engine", "tests/platform"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
README_ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")


def readme_layers():
    """The README's layout table from its first row down to the program, folders without their slash."""
    rows = []
    with open("README.md", encoding="utf-8") as readme:
        for line in readme:
            match = README_ROW.match(line)
            if match:
                rows.append(match.group(1).rstrip("/"))
                if rows[-1] == LAYERS[-1]:
                    break
    return rows


def layer_of(path):
    """The table entry a repository path belongs to: the longest match wins."""
    best = None
    for entry in LAYERS + list(TEST_LAYERS):
        if path == entry or path.startswith(entry + "/"):
            if best is None or len(entry) > len(best):
                best = entry
    return TEST_LAYERS.get(best, best)


def rank(entry):
    return LAYERS.index(entry)


def resolve(include, including_dir):
    """Repository path of a quoted include, or None for generated or outside headers."""
    for candidate in (include, os.path.join(including_dir, include)):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(candidate):
            return candidate
    return None


def source_files():
    for root in CODE_ROOTS:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main(argv):
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    show_counts = "--counts" in argv
    problems = []
    counts = {}
    listed = readme_layers()
    if listed != LAYERS:
        problems.append("README.md: the layout table lists " + " → ".join(listed)
                        + "; tools/check-includes.py has " + " → ".join(LAYERS))
    for path in source_files():
        own = layer_of(path)
        if own is None:
            problems.append(f"{path}: its folder has no place in the layer table of tools/check-includes.py")
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(match.group(1), os.path.dirname(path))
                if target is None:
                    continue
                other = layer_of(target)
                if other is None:
                    if not target.startswith("tests/"):
                        problems.append(f"{path}:{number}: includes {target}, which is in no layer")
                    continue
                if other != own:
                    counts[(own, other)] = counts.get((own, other), 0) + 1
                if rank(other) > rank(own):
                    problems.append(f"{path}:{number}: {own} includes {target} from {other}, a layer above it")
    if show_counts:
        for (own, other), count in sorted(counts.items(), key=lambda item: (rank(item[0][0]), rank(item[0][1]))):
            arrow = "UP " if rank(other) > rank(own) else ""
            print(f"{arrow}{own} -> {other}: {count}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layering problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
