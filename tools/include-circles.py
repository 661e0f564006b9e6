#!/usr/bin/env python3
"""Lists the include circles under src/: a header and its source count as one
unit, and an arrow runs from a unit to each unit whose header it includes
with #include "...". Prints each circle (a strongly connected set of two or
more units) and exits 1 when there is one; with --subsystems, the same for
the subsystem folders (src/<subsystem>/, rules/ folded in)."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units():
    edges = {}
    for folder, _, files in os.walk(ROOT):
        for name in files:
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            unit = os.path.splitext(os.path.relpath(path, ROOT))[0]
            with open(path, encoding='utf-8', errors='replace') as source:
                included = INCLUDE.findall(source.read())
            edges.setdefault(unit, set()).update(
                os.path.splitext(target)[0] for target in included)
    return {unit: {t for t in targets if t in edges and t != unit} for unit, targets in edges.items()}


def subsystem(unit):
    return unit.split('/')[0]


def circles(graph):
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on.add(node)
        for target in graph.get(node, ()):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    graph = units()
    if '--subsystems' in sys.argv:
        folded = {}
        for unit, targets in graph.items():
            folded.setdefault(subsystem(unit), set()).update(
                subsystem(t) for t in targets if subsystem(t) != subsystem(unit))
        graph = folded
    found = circles(graph)
    for part in found:
        print('circle: ' + ' <-> '.join(part))
    print(f'{len(found)} circle(s) among {len(graph)} ' + ('subsystems' if '--subsystems' in sys.argv else 'units'))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
