"""The include check beside the link check: a file of a layer includes only its own layer and the
layers below it, in the program (src/LAYER/) and in its tests (tests/LAYER/, whose shared headers
in tests/support/ count as the highest layer they include). An upward #include fails, with the
file, the line and the layers named.

Usage: include_direction.py ROOT LAYER... (the layers from the bottom up)"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for m in INCLUDE.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1)


def main(root, layers):
    rank = {layer: i for i, layer in enumerate(layers)}
    support = os.path.join(root, "tests", "support")

    # A shared test header's layer: the highest one it includes, through other shared headers too.
    levels = {}

    def level(name, seen=()):
        if name in levels:
            return levels[name]
        path = os.path.join(support, name)
        top = -1
        if os.path.exists(path) and name not in seen:
            for _, inc in includes(path):
                first = inc.split("/")[0]
                if first == "support":
                    top = max(top, level(inc.split("/", 1)[1], seen + (name,)))
                elif first in rank:
                    top = max(top, rank[first])
        levels[name] = top
        return top

    faults = []
    for tree in ("src", "tests"):
        for layer in layers:
            folder = os.path.join(root, tree, layer)
            if not os.path.isdir(folder):
                continue
            for dirpath, _, files in os.walk(folder):
                for f in sorted(files):
                    if not f.endswith((".h", ".cpp")):
                        continue
                    path = os.path.join(dirpath, f)
                    for line, inc in includes(path):
                        first = inc.split("/")[0]
                        if first in rank:
                            used, what = rank[first], first
                        elif first == "support" and tree == "tests":
                            used = level(inc.split("/", 1)[1])
                            what = "%s (it includes %s)" % (inc, layers[used] if used >= 0 else "none")
                        else:
                            continue
                        if used > rank[layer]:
                            faults.append("%s:%d: %s includes %s from %s, a layer above it"
                                          % (os.path.relpath(path, root), line, layer, inc, what))
    for fault in faults:
        print(fault)
    if faults:
        print("%d upward includes" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
