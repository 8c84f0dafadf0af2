"""The README's screens as text: vindbak-shots draws them again, and each must be exactly the one
in docs/screens (NAME.txt), so that a change to a screen shows in review and the pictures cannot
go stale unnoticed. After a change on purpose, scripts/screens writes them anew.

Usage: screens_golden.py path/to/vindbak-shots NOTES-DIR GOLDEN-DIR"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile


def main(tool, notes, golden):
    out = tempfile.mkdtemp(prefix="vindbak-golden-")
    try:
        run = subprocess.run([tool, notes, out], capture_output=True, text=True)
        if run.returncode != 0:
            print("vindbak-shots failed (%d):\n%s" % (run.returncode, run.stderr))
            return 1
        made = sorted(n for n in os.listdir(out) if n.endswith(".txt"))
        kept = sorted(n for n in os.listdir(golden) if n.endswith(".txt"))
        failed = False
        for name in sorted(set(made) | set(kept)):
            if name not in kept:
                print("%s: a new screen without its text in %s" % (name, golden))
                failed = True
                continue
            if name not in made:
                print("%s: in %s but no longer drawn" % (name, golden))
                failed = True
                continue
            with open(os.path.join(golden, name), encoding="utf-8") as f:
                want = f.read().splitlines()
            with open(os.path.join(out, name), encoding="utf-8") as f:
                got = f.read().splitlines()
            if got != want:
                print("%s differs:" % name)
                print("\n".join(difflib.unified_diff(want, got, "docs/screens/" + name, "drawn now",
                                                     lineterm="")))
                failed = True
        if failed:
            print("A screen changed on purpose: scripts/screens writes docs/screens anew.")
        return 1 if failed else 0
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
