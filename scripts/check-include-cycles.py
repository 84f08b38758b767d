#!/usr/bin/env python3
"""Fails when the host's sources depend on each other in a circle.

A unit is a header with its source file (foo.hpp + foo.cpp). Unit A depends on unit B when
any file of A includes B's header. A circle of such dependencies (A -> B -> ... -> A) means
neither side can be understood, built or tested without the other; the check lists every
circle with one include line that closes each step.
Usage: check-include-cycles.py [SOURCE_ROOT]   (default: src/ beside this script's folder)
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units(root: Path):
    """Maps each unit (path without suffix, relative to root) to the files it holds."""
    found = {}
    for path in sorted(root.rglob("*")):
        if path.suffix in (".hpp", ".cpp", ".h", ".c") and path.is_file():
            found.setdefault(path.relative_to(root).with_suffix("").as_posix(), []).append(path)
    return found


def dependencies(root: Path, found):
    """unit -> {unit it includes: 'file: #include line'}."""
    edges = {unit: {} for unit in found}
    for unit, files in found.items():
        for path in files:
            for target in INCLUDE.findall(path.read_text(errors="replace")):
                for base in (path.parent, root):
                    candidate = (base / target).resolve()
                    if candidate.is_file() and root in candidate.parents:
                        other = candidate.relative_to(root).with_suffix("").as_posix()
                        if other != unit:
                            edges[unit].setdefault(other, f'{path.relative_to(root)}: #include "{target}"')
                        break
    return edges


def circles(edges):
    """Strongly connected groups of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, groups, counter = {}, {}, set(), [], [], [0]
    for start in edges:
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter[0]; counter[0] += 1
        stack.append(start); on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter[0]; counter[0] += 1
                    stack.append(child); on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop(); on_stack.discard(member); group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src").resolve()
    edges = dependencies(root, units(root))
    groups = circles(edges)
    for group in groups:
        print("Include circle between: " + ", ".join(group), file=sys.stderr)
        for unit in group:
            for other, line in sorted(edges[unit].items()):
                if other in group:
                    print(f"  {line}", file=sys.stderr)
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
