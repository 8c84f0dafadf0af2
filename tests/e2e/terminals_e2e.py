"""The program on the terminals it supports: every terminal type shows clean screens (no terminfo
padding such as "$<5>" as text), an 8-colour terminal keeps the status line readable, a terminal
below 80 x 24 is refused with a message and exit code 1, taller terminals put the status line on
their last row, and a resize to 60 x 15 and back leaves a whole screen whose keys still work.

Usage: terminals_e2e.py [path/to/vindbak]. The last line says "N passed, N failed"."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, run_tests, sample_notes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
MENU = "Configuratie wijzigen"
STATUS = "Escape Stop"


def open_pane(width=80, height=25, term="xterm-256color", env=None):
    pane = Pane(PROGRAM, sample_notes(ROOT), width=width, height=height, term=term, env=env)
    pane.wait_for(MENU, timeout=8.0)
    pane.wait_for(STATUS, timeout=8.0)
    return pane


def rows(pane):
    return pane.screen().split("\n")


def check_terminal_types():
    # Old entries carry delays in their strings; the viewer and the file list draw with every
    # kind of cursor motion, so they show any padding that slips through.
    for term in ("vt100", "linux", "xterm", "screen-256color", "tmux-256color"):
        pane = open_pane(term=term)
        try:
            pane.keys("F")
            pane.wait_for("Tekst zoeken via bestanden")
            pane.keys("T")
            pane.wait_for("Begroot.vbk")
            pane.keys("Enter")
            s = pane.wait_for("BOF")
            assert "$<" not in s, "%s: padding shown as text:\n%s" % (term, s)
            assert "Begroting 1995" in s, "%s: viewer text missing:\n%s" % (term, s)
        finally:
            pane.close()


def check_eight_colours_status_line():
    pane = open_pane(term="xterm")
    try:
        last = pane.screen_with_colours().rstrip("\n").split("\n")[-1]
        # The label "Stop" must not be drawn in cyan (36) on cyan (46).
        sgr_before_stop = re.findall(r"\x1b\[([0-9;]*)m", last.split("Stop")[0])
        fg = bg = None
        for group in sgr_before_stop:
            for p in group.split(";"):
                if p in ("", "0"):
                    fg = bg = None
                elif 30 <= int(p) <= 37:
                    fg = int(p) - 30
                elif 40 <= int(p) <= 47:
                    bg = int(p) - 40
        assert bg is not None and fg != bg, "status text fg %r on bg %r: %r" % (fg, bg, last)
    finally:
        pane.close()


def check_too_small_is_refused():
    for width, height in ((79, 25), (80, 23)):
        pane = Pane(PROGRAM, sample_notes(ROOT), width=width, height=height)
        try:
            assert pane.exit_status() == 1
            s = pane.screen()
            assert "80 x 24" in s and "nu %d x %d" % (width, height) in s, s
        finally:
            pane.close()


def check_status_line_on_the_last_row():
    for width, height in ((80, 24), (80, 30), (100, 40)):
        pane = open_pane(width=width, height=height)
        try:
            r = rows(pane)
            assert STATUS in r[height - 1], "%dx%d: last row %r" % (width, height, r[height - 1])
            pane.keys("F")
            pane.wait_for("Tekst zoeken via bestanden")
            pane.keys("T", "F5", "Enter")
            pane.wait_for("F10 Bewaar")
            r = rows(pane)
            # The editor's frame: its bottom border just above the status line.
            assert r[height - 2].startswith("\u2514"), "%dx%d: %r" % (width, height, r[height - 2])
            assert "F10 Bewaar" in r[height - 1]
        finally:
            pane.close()


def check_resize_and_back():
    pane = open_pane()
    try:
        pane.keys("F")
        pane.wait_for("Tekst zoeken via bestanden")
        pane.keys("T")
        before = pane.wait_for("Begroot.vbk")
        pane.resize(60, 15)
        time.sleep(0.4)
        small = pane.screen()
        assert "Financi" in small, small
        pane.resize(80, 25)
        deadline = time.time() + 3
        while pane.screen() != before and time.time() < deadline:
            time.sleep(0.05)
        assert pane.screen() == before, "not whole again:\n%s" % pane.screen()
        pane.keys("Enter")
        pane.wait_for("BOF")
    finally:
        pane.close()


TESTS = [check_terminal_types, check_eight_colours_status_line, check_too_small_is_refused,
         check_status_line_on_the_last_row, check_resize_and_back]


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
