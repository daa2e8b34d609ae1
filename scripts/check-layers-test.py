# SPDX-License-Identifier: MIT
"""The layer check (check-layers.py) on a small tree of its own and a codemodel written as
CMake's file API writes it: every offending include is reported with its reason, and the
includes that keep to the rules, or that the check leaves to others, are not.

The tree, bottom layer first: low/, side/, high/.
  lib_low   low/a.cpp, public low/a.h, private low/hidden.h
  lib_side  side/s.cpp, public side/s.h
  lib_high  high/b.cpp, high/b.h (public), linking lib_low only
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers.py")

# file -> its lines; an include's line number is its place in the list, from 1.
FILES = {
    "low/a.h": ["#pragma once", '#include "low/hidden.h"'],
    "low/hidden.h": ["#pragma once"],
    "low/a.cpp": ['#include "low/a.h"', '#include "low/hidden.h"', '#include "high/b.h"'],
    "side/s.h": ["#pragma once"],
    "side/s.cpp": ['#include "side/s.h"', '#include "low/a.h"'],
    "high/b.h": ["#pragma once", '#include "low/a.h"'],
    "high/b.cpp": [
        '#include "high/b.h"',
        "#include <vector>",
        '#include "data/picture.xpm"',  # no source folder: the window's compiled-in picture
        '#include "moc_b.cpp"',  # generated in the build tree
        '#include "b.moc"',  # generated later: found nowhere yet
        '#include "low/hidden.h"',
        '#include "side/s.h"',
        '#include "low/a.h"',
    ],
    "data/picture.xpm": ["/* XPM */"],
}
LAYERS = ["low", "side", "high"]
# name -> (folder, sources, public headers, dependencies)
LIBRARIES = {
    "lib_low": ("low", ["low/a.cpp", "low/a.h", "low/hidden.h"], ["low/a.h"], []),
    "lib_side": ("side", ["side/s.cpp", "side/s.h"], ["side/s.h"], ["lib_low"]),
    "lib_high": ("high", ["high/b.cpp", "high/b.h"], ["high/b.h"], ["lib_low"]),
}

EXPECTED = {
    'low/a.h:2: #include "low/hidden.h": a public header of lib_low includes a header lib_low does not expose',
    'low/a.cpp:3: #include "high/b.h": high/ is a layer above low/ (source-folders.txt)',
    'low/a.cpp:3: #include "high/b.h": lib_low does not link lib_high, which exposes it',
    'high/b.cpp:6: #include "low/hidden.h": lib_low, which lib_high links, does not expose it',
    'high/b.cpp:7: #include "side/s.h": lib_high does not link lib_side, which exposes it',
}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_tree(top):
    source, build = os.path.join(top, "src"), os.path.join(top, "build")
    for name, lines in FILES.items():
        write(os.path.join(source, name), "\n".join(lines) + "\n")
    write(os.path.join(build, "high", "moc_b.cpp"), "// generated\n")
    write(os.path.join(build, "source-folders.txt"), "\n".join(LAYERS) + "\n")

    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    targets = []

    def target(name, folder, sources, includes, dependencies, kind="STATIC_LIBRARY"):
        data = {
            "name": name,
            "id": f"{name}::@{folder}",
            "type": kind,
            "paths": {"source": folder, "build": folder},
            "sources": sources,
            "compileGroups": [{"includes": [{"path": p} for p in includes]}],
            "dependencies": [{"id": f"{d}::@{LIBRARIES[d][0]}"} for d in dependencies],
        }
        json_file = f"target-{name}.json"
        write(os.path.join(reply, json_file), json.dumps(data))
        targets.append({"name": name, "id": data["id"], "jsonFile": json_file})

    for name, (folder, sources, public, dependencies) in LIBRARIES.items():
        autogen = os.path.join(build, folder)
        target(name, folder, [{"path": s} for s in sources], [autogen, source], dependencies)
        # What CMAKE_VERIFY_INTERFACE_HEADER_SETS makes: a source per public header.
        checks = []
        for header in public:
            path = os.path.join(build, folder, f"{name}_verify_interface_header_sets", header + ".cxx")
            write(path, f"#include <{header}> // IWYU pragma: associated\n")
            checks.append({"path": path, "isGenerated": True})
        target(f"{name}_verify_interface_header_sets", folder, checks, [source], [name], "OBJECT_LIBRARY")

    write(os.path.join(reply, "codemodel-v2-0.json"), json.dumps({
        "paths": {"source": source, "build": build},
        "configurations": [{"name": "Debug", "targets": targets}],
    }))
    write(os.path.join(reply, "index-0.json"), json.dumps({
        "objects": [{"kind": "codemodel", "version": {"major": 2, "minor": 4},
                     "jsonFile": "codemodel-v2-0.json"}],
    }))
    return build


def run_check(build):
    return subprocess.run([sys.executable, CHECK, build], capture_output=True, text=True, check=False)


class LayersCheck(unittest.TestCase):
    def test_reports_each_offending_include_and_no_other(self):
        with tempfile.TemporaryDirectory() as top:
            result = run_check(write_tree(top))
        reported = {line for line in result.stderr.splitlines() if not line.startswith("layers:")}
        self.assertEqual(reported, EXPECTED, result.stderr)
        self.assertEqual(result.returncode, 1)

    def test_a_tree_without_the_public_header_sets_cannot_pass(self):
        with tempfile.TemporaryDirectory() as top:
            build = write_tree(top)
            reply = os.path.join(build, ".cmake", "api", "v1", "reply")
            with open(os.path.join(reply, "codemodel-v2-0.json"), encoding="utf-8") as f:
                codemodel = json.load(f)
            for configuration in codemodel["configurations"]:
                configuration["targets"] = [
                    t for t in configuration["targets"] if not t["name"].endswith("_verify_interface_header_sets")
                ]
            write(os.path.join(reply, "codemodel-v2-0.json"), json.dumps(codemodel))
            result = run_check(build)
        self.assertEqual(result.returncode, 1)
        self.assertIn("CMAKE_VERIFY_INTERFACE_HEADER_SETS", result.stderr)


if __name__ == "__main__":
    unittest.main()
