"""The program on the terminals it supports: every terminal type shows clean screens (no terminfo
padding such as "$<5>" as text), an 8-colour terminal keeps the status line readable, a terminal
below 80 x 24 is refused with a message and exit code 1, taller terminals put the status line on
their last row, a resize below the screen's size says so (the keys wait) and back leaves a whole
screen whose keys still work, and the
terminal's answers to the palette query, however late, are never taken as keys.

Usage: terminals_e2e.py [path/to/vindbak]. The last line says "N passed, N failed"."""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import PLAIN_TERM, TIMEOUT_SCALE, Pane, run_tests, sample_notes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
MENU = "Configuratie wijzigen"
STATUS = "Escape Stop"


def open_pane(width=80, height=25, term=PLAIN_TERM, env=None):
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
        # Smaller than the screen: it says so, and a key typed then waits for the screen.
        pane.resize(60, 15)
        pane.wait_for("minstens 80 x 24 nodig")
        pane.resize(80, 25)
        pane.wait_screen(before)
        pane.resize(79, 25)
        pane.wait_for("(nu 79 x 25).")
        pane.keys("Enter")
        time.sleep(0.3)
        assert "BOF" not in pane.screen()
        pane.resize(80, 25)
        pane.wait_for("BOF")
    finally:
        pane.close()


class PtyProgram:
    """The program on a pseudo-terminal of 80 x 25 that this script plays: it reads everything the
    program writes and answers (or not) as a terminal would."""

    def __init__(self, args, cwd, term="xterm-256color"):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("ESCDELAY", None)
        self.proc = subprocess.Popen([PROGRAM] + list(args), stdin=slave, stdout=slave, stderr=slave,
                                     cwd=cwd, env=env, start_new_session=True)
        os.close(slave)
        self.output = b""

    def read_for(self, seconds):
        """Reads what comes during that time (the program never waits on a full pty)."""
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                self.output += chunk

    def read_until(self, marker, timeout=5.0):
        deadline = time.time() + timeout * TIMEOUT_SCALE
        while marker not in self.output:
            assert time.time() < deadline, "no %r; output ends %r" % (marker, self.output[-300:])
            assert self.proc.poll() is None, "the program ended (%s)" % self.proc.returncode
            self.read_for(0.05)

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)


QUERY_END = b";15;?\x1b\\\x1b[c"  # the end of the palette query, then the DA1 request
PALETTE_ANSWER = b"".join(b"\x1b]4;%d;rgb:%04x/%04x/%04x\x1b\\" % (n, n * 4000, 0x8000, 0xffff - n * 4000)
                          for n in range(16)) + b"\x1b[?64;1;2;6;9;15;18;21;22c"
OTHER_REPORTS = b"\x1b]11;rgb:0000/0000/0000\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07\x1b[>41;380;0c\x1b[12;40R\x1b[I\x1b[O"
# What would show if the answer's letters had been taken as keys.
CHOSEN = (b"zoekwoorden", b"Beschikbaar geheugen", b"compatible printer", b"is een programma")


def check_late_terminal_answers():
    """A link with a round trip longer than the palette query waits: the answers come after it
    gave up, or much later, or in pieces, along with reports nobody asked for. None of it is a
    key: the program stays in the main menu, nothing is chosen, and Escape still ends it."""
    cases = (
        ("300 ms after the query", 0.3, False, [PALETTE_ANSWER]),
        ("300 ms after, in pieces", 0.3, False,
         [PALETTE_ANSWER[:37], PALETTE_ANSWER[37:200], PALETTE_ANSWER[200:]]),
        ("with the menu up", None, True, [PALETTE_ANSWER + OTHER_REPORTS]),
        ("with the menu up, in pieces", None, True,
         [OTHER_REPORTS[:5], OTHER_REPORTS[5:40] + PALETTE_ANSWER[:3], PALETTE_ANSWER[3:]]),
    )
    for name, delay, after_menu, pieces in cases:
        program = PtyProgram(["x"], sample_notes(ROOT))
        try:
            program.read_until(QUERY_END)
            if after_menu:
                program.read_until(b"Hoofdmenu", timeout=8.0)
            else:
                program.read_for(delay)
            for piece in pieces:
                program.send(piece)
                program.read_for(0.1)
            program.read_until(b"Hoofdmenu", timeout=8.0)
            program.read_for(1.0)
            for text in CHOSEN:
                assert text not in program.output, "%s: something was chosen (%r)" % (name, text)
            # Still the main menu, waiting for a key: its hot key opens the information.
            program.send(b"i")
            program.read_until(b"is een programma")
            program.send(b"x")
            program.read_for(0.3)
            program.send(b"\x1b")
            deadline = time.time() + 5 * TIMEOUT_SCALE
            while program.proc.poll() is None and time.time() < deadline:
                program.read_for(0.05)
            assert program.proc.poll() == 0, "%s: Escape in the main menu did not end it" % name
            program.read_for(0.2)
            assert b"Tot een volgende keer!" in program.output, name
        finally:
            program.close()


TESTS = [check_terminal_types, check_eight_colours_status_line, check_too_small_is_refused,
         check_status_line_on_the_last_row, check_resize_and_back, check_late_terminal_answers]


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
