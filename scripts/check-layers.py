#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the program's layers against a configured build tree.

  check-layers.py BUILD_DIR

Two rules, for every project include ("folder/file.h", written relative to the source root;
<...> includes are the system's and Qt's and are not looked at):

  1. A file of a source folder includes headers of its own folder and of the folders listed
     before it in the top CMakeLists.txt (TARVIK_SOURCE_FOLDERS, bottom layer first, which
     the build writes to BUILD_DIR/source-folders.txt): an include of a folder listed after
     it goes back up the layers.
  2. A file of a target (a library, the program, a test, a benchmark) includes only headers
     of its own target and headers that a library of its link closure exposes: the headers
     of that library's public file set (target_sources(... PUBLIC FILE_SET HEADERS ...)).
     A public header, which the library's users include, includes no header private to it.

The targets, their sources, include paths and dependencies come from CMake's file API: the
tree must be configured with the query file BUILD_DIR/.cmake/api/v1/query/codemodel-v2 (or a
client's) in place. The codemodel of CMake 3.25 (Debian 12) does not describe file sets, so a
library's public headers are read from the target that CMAKE_VERIFY_INTERFACE_HEADER_SETS
makes for it (<library>_verify_interface_header_sets, one generated source per header, which
includes it); the tree must be configured with that variable on. A library that declares no
public file set exposes every header that it lists.

An include is looked for as the compiler looks for it: beside the including file, then in the
include paths of the file's target. What it finds decides:
  - a file in the build tree (moc output, configure_file output), or nothing at all (a file
    that the build generates later): generated, not checked;
  - a file outside the source folders (data/, whose pictures the window compiles in; the
    tests' shared helpers): no layer's header, not checked;
  - a header of a source folder: checked by both rules.

Every offending include is listed as FILE:LINE: #include "HEADER": REASON, and the check
fails; it fails too when it finds nothing to look at.
"""
import glob
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
VERIFY_SUFFIX = "_verify_interface_header_sets"
VERIFY_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
HEADER_ENDINGS = (".h", ".hh", ".hpp", ".hxx")
CODE_ENDINGS = HEADER_ENDINGS + (".c", ".cc", ".cpp", ".cxx")
CODE_TYPES = {"EXECUTABLE", "STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}


class Failure(Exception):
    """The build tree cannot be read: no finding, but the check cannot pass."""


def inside(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


class Target:
    def __init__(self, data, source_root, build_root):
        self.name = data["name"]
        self.id = data["id"]
        self.type = data["type"]
        self.dependencies = [d["id"] for d in data.get("dependencies", [])]

        def absolute(path):
            return os.path.normpath(path if os.path.isabs(path) else os.path.join(source_root, path))

        self.sources = []  # (absolute path, generated)
        for source in data.get("sources", []):
            self.sources.append((absolute(source["path"]), source.get("isGenerated", False)))
        groups = data.get("compileGroups", [])
        self.includes = []  # every include path of the target, in the compilers' order
        for group in groups:
            for include in group.get("includes", []):
                path = absolute(include["path"])
                if path not in self.includes:
                    self.includes.append(path)
        self.headers = {path for path, generated in self.sources if not generated and path.endswith(HEADER_ENDINGS)}
        self.files = {
            path
            for path, generated in self.sources
            if not generated and not inside(path, build_root) and path.endswith(CODE_ENDINGS)
        }


def read_codemodel(build_dir):
    """The source root, the build root and the targets by id, from the file API's reply."""
    reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        raise Failure(
            f"{build_dir} has no reply of CMake's file API: write the query file "
            f"{build_dir}/.cmake/api/v1/query/codemodel-v2 and configure again"
        )
    with open(indexes[-1], encoding="utf-8") as f:
        index = json.load(f)
    codemodels = [o for o in index.get("objects", []) if o.get("kind") == "codemodel"]
    if not codemodels:
        raise Failure(f"the file API's reply in {build_dir} holds no codemodel: query codemodel-v2")
    with open(os.path.join(reply, codemodels[0]["jsonFile"]), encoding="utf-8") as f:
        codemodel = json.load(f)
    source_root = os.path.normpath(codemodel["paths"]["source"])
    build_root = os.path.normpath(codemodel["paths"]["build"])
    targets = {}
    for entry in codemodel["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            target = Target(json.load(f), source_root, build_root)
        targets[target.id] = target
    return source_root, build_root, targets


def resolve(include, including_file, include_paths):
    for folder in [os.path.dirname(including_file)] + include_paths:
        candidate = os.path.normpath(os.path.join(folder, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def public_headers(targets):
    """The headers that each library exposes, by the library's id."""
    by_name = {t.name: t for t in targets.values()}
    verifiers = [t for t in targets.values() if t.name.endswith(VERIFY_SUFFIX)]
    libraries = [t for t in targets.values() if t.type in LIBRARY_TYPES and not t.name.endswith(VERIFY_SUFFIX)]
    if libraries and not verifiers:
        raise Failure(
            "the build tree has no *_verify_interface_header_sets targets, from which the check "
            "reads the libraries' public file sets: configure it with "
            "-DCMAKE_VERIFY_INTERFACE_HEADER_SETS=ON"
        )
    exposed = {t.id: set(t.headers) for t in libraries}  # a library without a file set
    for verifier in verifiers:
        library = by_name.get(verifier.name[: -len(VERIFY_SUFFIX)])
        if library is None:
            continue
        headers = set()
        for path, _ in verifier.sources:
            if not path.endswith(".cxx"):
                continue
            with open(path, encoding="utf-8") as f:
                match = next(filter(None, map(VERIFY_INCLUDE.match, f)), None)
            header = match and resolve(match.group(1), path, verifier.includes)
            if not header:
                raise Failure(f"cannot tell which header {path} checks for {library.name}")
            headers.add(header)
        exposed[library.id] = headers
    return exposed


def closure(target, targets):
    """The ids of the targets that `target` depends on, directly or through others."""
    seen, todo = set(), list(target.dependencies)
    while todo:
        dependency = todo.pop()
        if dependency in seen or dependency not in targets:
            continue
        seen.add(dependency)
        todo.extend(targets[dependency].dependencies)
    return seen


def check(build_dir):
    """The findings, one line each, and what was looked at; raises Failure when there is
    nothing to check."""
    source_root, build_root, targets = read_codemodel(build_dir)
    folders_file = os.path.join(build_dir, "source-folders.txt")
    if not os.path.isfile(folders_file):
        raise Failure(f"{folders_file} is missing: the top CMakeLists.txt writes it while configuring")
    with open(folders_file, encoding="utf-8") as f:
        layers = [line.strip() for line in f if line.strip()]
    if not layers:
        raise Failure(f"{folders_file} names no source folders")
    layer_of = {folder: rank for rank, folder in enumerate(layers)}

    def folder_of(path):
        if not inside(path, source_root) or inside(path, build_root):
            return None
        top = os.path.relpath(path, source_root).split(os.sep)[0]
        return top if top in layer_of else None

    def name(path):
        return os.path.relpath(path, source_root)

    code = [t for t in targets.values() if t.type in CODE_TYPES and not t.name.endswith(VERIFY_SUFFIX)]
    exposed = public_headers(targets)
    owner = {}  # a source folder's header -> the library that lists it
    for target in code:
        if target.type in LIBRARY_TYPES:
            for header in target.headers:
                owner.setdefault(header, target)
    linked = {t.id: closure(t, targets) for t in code}
    reachable = {t.id: set().union(*(exposed.get(d, set()) for d in linked[t.id])) for t in code}
    owners_of = {}  # a file -> the targets that list it
    for target in code:
        for path in target.files:
            owners_of.setdefault(path, []).append(target)
    # Every file of the source folders, whether a target lists it or not.
    for layer in layers:
        for root, _, names in os.walk(os.path.join(source_root, layer)):
            for file_name in names:
                if file_name.endswith(CODE_ENDINGS):
                    owners_of.setdefault(os.path.normpath(os.path.join(root, file_name)), [])
    if not owners_of:
        raise Failure(f"no source files to check under {source_root}")

    findings = []
    for path in sorted(owners_of):
        owners = owners_of[path]
        paths = [source_root] if not owners else []
        for target in owners:
            paths += [p for p in target.includes if p not in paths]
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = list(f)
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = resolve(match.group(1), path, paths)
            if header is None or folder_of(header) is None:
                continue
            where = f'{name(path)}:{number}: #include "{match.group(1)}"'
            here, there = folder_of(path), folder_of(header)
            if here is not None and layer_of[there] > layer_of[here]:
                findings.append(f"{where}: {there}/ is a layer above {here}/ (source-folders.txt)")
            for target in owners:
                if header in target.headers:
                    if path in exposed.get(target.id, ()) and header not in exposed[target.id]:
                        findings.append(
                            f"{where}: a public header of {target.name} includes a header "
                            f"{target.name} does not expose"
                        )
                    continue
                if header in reachable[target.id]:
                    continue
                library = owner.get(header)
                if library is None:
                    reason = "no library lists it"
                elif library.id in linked[target.id]:
                    reason = f"{library.name}, which {target.name} links, does not expose it"
                else:
                    reason = f"{target.name} does not link {library.name}, which exposes it"
                findings.append(f"{where}: {reason}")
    return findings, f"{len(owners_of)} files of {len(code)} targets"


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} BUILD_DIR", file=sys.stderr)
        return 2
    try:
        findings, looked_at = check(os.path.abspath(argv[1]))
    except Failure as failure:
        print(f"layers: {failure}", file=sys.stderr)
        return 1
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print(
            "layers: the includes above go up the layers or past what the linked libraries "
            "expose (TARVIK_SOURCE_FOLDERS in CMakeLists.txt; each library's public file set)",
            file=sys.stderr,
        )
        return 1
    print(f"layers: the includes of {looked_at} keep to the layers and to what the linked libraries expose")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
