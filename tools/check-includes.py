#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

The layers, bottom to top, are the table below: a file may include files of
its own layer and of layers listed before it, never one listed after it.
A folder of code that is not in the table is an error too, so a new folder
has to be given its place here, and the README's layout table must list the
same layers in the same order, so that the two cannot drift apart.

Headers generated at build time count as files of the folder of what they are
generated from (ui_<form>.h: the folder of <form>.ui); a quoted include that is
neither a file of the tree nor such a header is an error. The shared test
helpers (tests/support) take the highest layer of what they include, so a test
cannot reach past its layer through them. A source file whose own header (the
one of its name) sits in another layer is an error too: its bodies would link
that layer to its own behind the includes' back.

    python3 tools/check-includes.py            check, list each upward include
    python3 tools/check-includes.py --counts   also count includes per pair of layers
    python3 tools/check-includes.py --root DIR check the tree at DIR instead (the self-test)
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
# the widgets, so an engine fault can be shown without a display. The suites
# of the user-interface side link everything.
TEST_LAYERS = {
    "tests/engine": "engine/session",
    "tests/platform": "platform",
    "tests/l10n": "app/main.cpp",
    "tests/app": "app/main.cpp",
    "tests/ui": "app/main.cpp",
    "tests/autosave_drill": "app/main.cpp",
}
# The test programs' own include root (support/x.h is tests/support/x.h).
TESTS_ROOT = "tests"
TEST_SUPPORT = "tests/support"

CODE_ROOTS = ["platform", "engine", "l10n", "app", "ui", "tests"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
README_ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")

# Headers and sources generated at build time, and the file name each is
# generated from: the form (AUTOUIC), the header or source (AUTOMOC), the
# resource list (AUTORCC), the text tables' generator.
GENERATED = [
    (re.compile(r"ui_(\w+)\.h"), r"\1.ui"),
    (re.compile(r"moc_(\w+)\.cpp"), r"\1.h"),
    (re.compile(r"(\w+)\.moc"), r"\1.cpp"),
    (re.compile(r"qrc_(\w+)\.cpp"), r"\1.qrc"),
    (re.compile(r"text_table_\w+\.(?:h|cpp)"), "gen_text_tables.py"),
]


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
    """Repository path of a quoted include, or None when no file of the tree is meant."""
    candidates = [include, os.path.join(including_dir, include)]
    if including_dir == TESTS_ROOT or including_dir.startswith(TESTS_ROOT + "/"):
        candidates.append(os.path.join(TESTS_ROOT, include))
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(candidate):
            return candidate
    return None


def files_by_name():
    """Every file under the code roots and resources, by its name."""
    found = {}
    for root in CODE_ROOTS + ["resources"]:
        for folder, _, names in os.walk(root):
            for name in names:
                found.setdefault(name, []).append(os.path.join(folder, name))
    return found


def generated_from(include, including_dir, by_name):
    """The file a generated header is made from (the one beside the includer
    first), or None when the name is not one the build generates."""
    name = os.path.basename(include)
    for pattern, origin in GENERATED:
        match = pattern.fullmatch(name)
        if not match:
            continue
        paths = sorted(by_name.get(match.expand(origin), []))
        beside = [path for path in paths if os.path.dirname(path) == including_dir]
        return (beside or paths or [None])[0]
    return None


def source_files():
    for root in CODE_ROOTS:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


class Includes:
    """The quoted includes of each file, resolved to tree paths, and the layer
    of every file, the shared test helpers' taken from what they include."""

    def __init__(self):
        self.by_name = files_by_name()
        self.cache = {}
        self.support_layers = {}

    def of(self, path):
        """(line, text, target, problem) for each quoted include of path; the
        target is the tree file meant (for a generated header, its origin)."""
        if path not in self.cache:
            found = []
            folder = os.path.dirname(path)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    text = match.group(1)
                    target = resolve(text, folder) or generated_from(text, folder, self.by_name)
                    problem = None
                    if target is None:
                        problem = (f"{path}:{number}: includes \"{text}\", which is neither a file of the tree"
                                   " nor a header generated from one")
                    found.append((number, text, target, problem))
            self.cache[path] = found
        return self.cache[path]

    def layer(self, path):
        if path.startswith(TEST_SUPPORT + "/"):
            return self.support_layer(path)
        return layer_of(path)

    def support_layer(self, path):
        """The highest layer a shared test helper includes, through other
        helpers too; None when it includes none."""
        if path in self.support_layers:
            return self.support_layers[path]
        self.support_layers[path] = None  # a cycle adds nothing
        highest = None
        for _, _, target, _ in self.of(path):
            if target is None:
                continue
            other = self.layer(target)
            if other is not None and (highest is None or rank(other) > rank(highest)):
                highest = other
        self.support_layers[path] = highest
        return highest


def own_header_problem(path, own, includes):
    """A source file defining what a header of another layer declares."""
    stem, suffix = os.path.splitext(os.path.basename(path))
    if suffix in HEADER_SUFFIXES or path.startswith(TESTS_ROOT + "/"):
        return None
    for number, _, target, _ in includes.of(path):
        if target is None:
            continue
        target_stem, target_suffix = os.path.splitext(os.path.basename(target))
        if target_stem != stem or target_suffix not in HEADER_SUFFIXES:
            continue
        other = includes.layer(target)
        if other is not None and other != own:
            return (f"{path}:{number}: holds the bodies of {target}, a header of {other}; "
                    f"they belong in that layer, not in {own}")
    return None


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if "--root" in argv:
        root = argv[argv.index("--root") + 1]
    os.chdir(root)
    show_counts = "--counts" in argv
    includes = Includes()
    problems = []
    counts = {}
    listed = readme_layers()
    if listed != LAYERS:
        problems.append("README.md: the layout table lists " + " → ".join(listed)
                        + "; tools/check-includes.py has " + " → ".join(LAYERS))
    for path in source_files():
        if path.startswith(TEST_SUPPORT + "/"):
            continue  # its layer is what it includes
        own = layer_of(path)
        if own is None:
            problems.append(f"{path}: its folder has no place in the layer table of tools/check-includes.py")
            continue
        for number, text, target, problem in includes.of(path):
            if problem:
                problems.append(problem)
                continue
            other = includes.layer(target)
            if other is None:
                if not target.startswith(TEST_SUPPORT + "/"):
                    problems.append(f"{path}:{number}: includes {target}, which is in no layer")
                continue
            if other != own:
                counts[(own, other)] = counts.get((own, other), 0) + 1
            if rank(other) > rank(own):
                via = "" if target.endswith(text) else f" (\"{text}\")"
                problems.append(f"{path}:{number}: {own} includes {target}{via} from {other}, a layer above it")
        problem = own_header_problem(path, own, includes)
        if problem:
            problems.append(problem)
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
