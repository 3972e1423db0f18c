#!/usr/bin/env python3
"""The source tree's layers, read from the includes: each project include
names a file that exists by its path from the top, no folder includes a
folder above it, and no chain of includes comes back to where it began.

Usage: include_layers.py TOP   (prints one line per fault, exits 1 on any)
"""
import os
import re
import sys

# Each top folder and the folders its files may include, lowest first. A
# folder may always include itself. tools/ holds the programs beside the
# main one, and the pictures' drawing (tools/make-assets) that the windows
# use too.
MAY_INCLUDE = {
    'engine': set(),
    'platform': {'engine'},
    'charts': {'engine', 'platform'},
    'learn': {'engine', 'platform', 'charts'},
    'options': {'engine', 'platform'},
    'tools': {'engine', 'platform', 'charts', 'learn'},
    'windows': {'engine', 'platform', 'charts', 'learn', 'tools'},
    'desktop': {'engine', 'platform', 'charts', 'learn', 'tools', 'options', 'windows'},
    'app': {'engine', 'platform', 'charts', 'learn', 'tools', 'options', 'windows', 'desktop'},
}
SOURCE_EXT = ('.cpp', '.h', '.c')
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
GENERATED_BELOW = ('platform/typer/wayland/protocol/',)  # made in the build folder


def main():
    top = os.path.abspath(sys.argv[1])
    faults = []
    graph = {}
    for folder in MAY_INCLUDE:
        for here, _, names in os.walk(os.path.join(top, folder)):
            for name in names:
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.relpath(os.path.join(here, name), top)
                with open(os.path.join(top, path), encoding='utf-8') as f:
                    includes = INCLUDE.findall(f.read())
                graph[path] = []
                for included in includes:
                    if included.endswith('.moc') or included.startswith(GENERATED_BELOW):
                        continue
                    if not os.path.isfile(os.path.join(top, included)):
                        faults.append(f'{path}: "{included}" is not a path from the top of the tree')
                        continue
                    graph[path].append(included)
                    to = included.split('/')[0]
                    if to != folder and to not in MAY_INCLUDE[folder]:
                        faults.append(f'{path}: includes {included}, from {to}/, above {folder}/')
    # loops: a depth-first walk that meets a file still on its path
    state = {}

    def walk(path, trail):
        state[path] = 'open'
        for included in graph.get(path, []):
            if state.get(included) == 'open':
                loop = trail[trail.index(included):] + [included]
                faults.append('include loop: ' + ' -> '.join(loop))
            elif included not in state:
                walk(included, trail + [included])
        state[path] = 'done'

    sys.setrecursionlimit(10000)
    for path in sorted(graph):
        if path not in state:
            walk(path, [path])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
