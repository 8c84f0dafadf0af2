"""End-to-end tests: the built program in tmux at 80 x 25, as a user drives it."""
import os
import signal
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, sample_notes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
TESTS = []


def e2e(f):
    TESTS.append(f)
    return f


def start(args=("x",), **kw):
    notes = kw.pop("notes", None) or sample_notes(ROOT)
    return Pane(PROGRAM, notes, args=args, **kw), notes


@e2e
def main_menu_and_farewell():
    pane, _ = start()
    try:
        s = pane.wait_for("Informatie over het programma")
        for text in ("Hoofdmenu", "Configuratie wijzigen", "-> submenu", "Escape"):
            assert text in s, (text, s)
        pane.keys("Escape")
        assert pane.exit_status() == 0
        s = pane.screen()
        assert "Tot een volgende keer!" in s, s
        assert "Hoofdmenu" not in s, s
    finally:
        pane.close()


def run():
    only = os.environ.get("VINDBAK_E2E_ONLY")
    passed = failed = 0
    for t in TESTS:
        if only and t.__name__ != only:
            continue
        started = time.time()
        try:
            t()
            passed += 1
            print("ok     %s (%.1fs)" % (t.__name__, time.time() - started))
        except Exception:  # noqa: BLE001 - report every failure and go on
            failed += 1
            print("FAILED %s" % t.__name__)
            traceback.print_exc()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(run())
