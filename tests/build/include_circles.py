#!/usr/bin/env python3
"""Fails when files of src/ include each other in a circle.

A header and the source file of the same name are one unit here: a.cpp including b.h while
b.cpp includes a.h is a circle, because neither pair can be understood (or split out) without
the other. Includes resolve the way the build resolves them: every library's include root holds
folders of src/, so "play/Foo.h" is src/play/Foo.h; a quoted name is first looked for beside the
including file, as the compiler does. Anything that resolves to no file of src/ (the standard
library, SDL, glm, ...) is outside the graph.

Circles that are older than this check are listed in a file of known circles, one line of
member files each ('#' starts a comment): such a circle (or a smaller one among the same files)
is reported but does not fail, so that none can grow or be added. A listed line that is no
longer a circle fails too, so that the list only ever shrinks.

Usage: include_circles.py SRC_DIR [KNOWN_CIRCLES]
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^">]+)[">]', re.MULTILINE)
SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def unit_of(path, src):
    return str(path.relative_to(src).with_suffix(""))


def include_graph(src):
    files = sorted(p for p in src.rglob("*") if p.suffix in SUFFIXES and p.is_file())
    graph = {}
    # Where each edge comes from, to name the lines behind a circle: (unit, unit) -> file:line.
    origin = {}
    for path in files:
        unit = unit_of(path, src)
        graph.setdefault(unit, set())
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            for candidate in (path.parent / name, src / name):
                if candidate.is_file():
                    target = unit_of(candidate.resolve(), src.resolve())
                    if target != unit:
                        graph[unit].add(target)
                        line = text.count("\n", 0, match.start()) + 1
                        origin.setdefault((unit, target), f"{path.relative_to(src)}:{line}")
                    break
    return graph, origin


def strongly_connected(graph):
    """Tarjan's components, iteratively (the include chains can be deep)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def one_circle(graph, component):
    """A shortest way round from the component's first unit back to itself."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child not in members:
                continue
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child not in previous:
                previous[child] = node
                queue.append(child)
    return component


def read_known(path):
    known = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        members = line.split("#", 1)[0].split()
        if members:
            known.append((f"{path.name}:{number}", frozenset(members)))
    return known


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    if not src.is_dir():
        print(f"include_circles: {src} is not a folder", file=sys.stderr)
        return 2
    known = read_known(pathlib.Path(sys.argv[2])) if len(sys.argv) == 3 else []
    graph, origin = include_graph(src)
    components = strongly_connected(graph)
    failed = False
    still_there = set()
    for component in components:
        listed = next((where for where, members in known if set(component) <= members), None)
        if listed is not None:
            still_there.add(listed)
            print(f"known circle ({listed}), still to break: {', '.join(component)}")
            continue
        failed = True
        print(f"circle of includes between {len(component)} files: {', '.join(component)}")
        circle = one_circle(graph, component)
        for a, b in zip(circle, circle[1:]):
            print(f"  {origin[(a, b)]}: {a} includes {b}")
    if failed:
        print("Break each circle with an interface the lower file owns, or by moving the shared "
              "piece into its own file (docs/architecture.md).")
    for where, members in known:
        if where not in still_there:
            failed = True
            print(f"{where}: {' '.join(sorted(members))} is no longer a circle; remove the line")
    if failed:
        return 1
    print(f"no new circles of includes among {len(graph)} files of {src}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
