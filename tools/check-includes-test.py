#!/usr/bin/env python3
"""The include check's own test: each case plants files in a small tree of the
real layers and expects the check to pass, or to fail naming the fault.

    python3 tools/check-includes-test.py
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check-includes.py")


def layers():
    found = importlib.util.spec_from_file_location("check_includes", CHECK)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.LAYERS


# Present in every tree: one header per layer a case reaches, the main
# window's form and a widget with its moc file.
BASE = {
    "engine/support/clock.h": "#pragma once\n",
    "engine/document/dither.h": "#pragma once\n#include \"engine/support/clock.h\"\n",
    "engine/document/dither.cpp": "#include \"engine/document/dither.h\"\n",
    "ui/kit/window_services.h": "#pragma once\n",
    "ui/shell/main_window.ui": "<ui/>\n",
    "ui/shell/main_window.cpp": "#include \"ui_main_window.h\"\n#include \"ui/kit/window_services.h\"\n",
    "ui/kit/spin_box.cpp": "#include \"spin_box.moc\"\n",
    "tests/engine/support/clock_test.cpp": "#include \"engine/support/clock.h\"\n",
}

# (name, planted files, None to pass or a text the failure names)
CASES = [
    ("the base tree passes", {}, None),
    ("a panel including the main window's form", {
        "ui/panels/layer_panel.cpp": "#include \"ui_main_window.h\"\n",
    }, "ui/panels/layer_panel.cpp:1: ui/panels includes ui/shell/main_window.ui (\"ui_main_window.h\") from ui/shell"),
    ("the engine including a widget's moc file", {
        "engine/view/canvas.cpp": "#include \"spin_box.moc\"\n",
    }, "engine/view includes ui/kit/spin_box.cpp (\"spin_box.moc\") from ui/kit"),
    ("a quoted include of nothing in the tree", {
        "ui/panels/layer_panel.cpp": "#include \"ui_layer_panel.h\"\n",
    }, "includes \"ui_layer_panel.h\", which is neither a file of the tree"),
    ("an engine test reaching the widgets through a support header", {
        "tests/support/fake_window.h": "#pragma once\n#include \"ui/kit/window_services.h\"\n",
        "tests/engine/view/view_test.cpp": "#include \"support/fake_window.h\"\n",
    }, "view_test.cpp:1: engine/session includes tests/support/fake_window.h from ui/kit"),
    ("the same, through a second support header", {
        "tests/support/fake_window.h": "#pragma once\n#include \"ui/kit/window_services.h\"\n",
        "tests/support/canvas_fixture.h": "#pragma once\n#include \"support/fake_window.h\"\n",
        "tests/engine/view/view_test.cpp": "#include \"support/canvas_fixture.h\"\n",
    }, "engine/session includes tests/support/canvas_fixture.h from ui/kit"),
    ("an engine test using an engine-only support header", {
        "tests/support/clock_fake.h": "#pragma once\n#include \"engine/support/clock.h\"\n#include <atomic>\n",
        "tests/engine/view/view_test.cpp": "#include \"support/clock_fake.h\"\n",
        "tests/ui/kit/kit_test.cpp": "#include \"support/clock_fake.h\"\n#include \"ui_main_window.h\"\n",
    }, None),
    ("a source of a lower header in a higher layer", {
        "engine/brush/dither.cpp": "#include \"engine/document/dither.h\"\n",
    }, "engine/brush/dither.cpp:1: holds the bodies of engine/document/dither.h, a header of engine/document"),
    ("a source of a higher header in a lower layer", {
        "engine/brush/stamp.h": "#pragma once\n",
        "engine/document/stamp.cpp": "#include \"engine/brush/stamp.h\"\n",
    }, "holds the bodies of engine/brush/stamp.h"),
    ("a plain upward include", {
        "engine/document/layer.cpp": "#include \"ui/kit/window_services.h\"\n",
    }, "engine/document includes ui/kit/window_services.h from ui/kit, a layer above it"),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


def run_case(table, planted):
    with tempfile.TemporaryDirectory() as root:
        write(root, "README.md", "| Folder | Holds |\n|---|---|\n" + "".join(f"| `{entry}` | x |\n" for entry in table))
        for path, text in {**BASE, **planted}.items():
            write(root, path, text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    table = layers()
    failures = 0
    for name, planted, expected in CASES:
        code, output = run_case(table, planted)
        if expected is None:
            good = code == 0
        else:
            good = code != 0 and expected in output
        if not good:
            failures += 1
            want = "a pass" if expected is None else f"a failure naming: {expected}"
            print(f"FAIL {name}: expected {want}; exit {code}, output:\n{output}")
        else:
            print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
