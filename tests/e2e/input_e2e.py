"""Only the user's keys act, on the terminals people use: rxvt-unicode's answers at start (each
ended by a bare Escape) and an 8-bit device-attributes answer leave the program where it is, F10
split over a slow link saves in the editor, a stop and continue give the program its terminal
back, and Ctrl-L draws the screen again over another program's output.

Usage: input_e2e.py [path/to/vindbak] [case ...]. The last line says "N passed, N failed"."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from terminals_e2e import CHOSEN, QUERY_END, PtyProgram  # noqa: E402
from tmux_driver import TIMEOUT_SCALE, Pane, run_tests, sample_notes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
MENU = "Configuratie wijzigen"
NOTE = os.path.join("Financi\u00ebn", "BEGROOT.VBK")

# rxvt-unicode's answers: every palette colour ended by a bare Escape, then its DA1.
RXVT_ANSWERS = b"".join(b"\x1b]4;%d;rgb:%04x/0000/0000\x1b" % (n, n * 4000) for n in range(16)) \
    + b"\x1b[?1;2c"


def wait_ended(program, timeout=5.0):
    deadline = time.time() + timeout * TIMEOUT_SCALE
    while program.proc.poll() is None and time.time() < deadline:
        program.read_for(0.05)
    return program.proc.poll()


def urxvt_answers_at_start():
    program = PtyProgram([], sample_notes(ROOT))
    try:
        program.read_until(QUERY_END)
        program.send(RXVT_ANSWERS)
        # The banner goes after its time, not at fifteen Escapes; the main menu stays.
        program.read_until(b"Hoofdmenu", timeout=8.0)
        program.read_for(1.5)
        assert program.proc.poll() is None, "the program ended (%s)" % program.proc.returncode
        # An 8-bit answer with the menu up is no key either (its c is no hot key).
        program.send(b"\x9b?62;22c\xc2\x9b?62;22c")
        program.read_for(0.5)
        for text in CHOSEN:
            assert text not in program.output, "something was chosen (%r)" % text
        program.send(b"i")
        program.read_until(b"is een programma")
        program.send(b"x")
        program.read_for(0.3)
        program.send(b"\x1b")
        assert wait_ended(program) == 0, "Escape in the main menu did not end it"
    finally:
        program.close()


def open_editor(notes):
    pane = Pane(PROGRAM, notes, args=["x"])
    pane.wait_for(MENU, timeout=8.0)
    pane.keys("F")
    pane.wait_for("Tekst zoeken via bestanden")
    pane.keys("T")
    pane.wait_for("Begroot.vbk")
    pane.keys("F5", "Enter")
    pane.wait_for("F10 Bewaar")
    return pane


def split_f10_in_the_editor():
    notes = sample_notes(ROOT)
    with open(os.path.join(notes, NOTE), "rb") as f:
        before = f.read()
    pane = open_editor(notes)
    try:
        pane.text("Q")
        pane.wait_for("*")
        # The Escape of F10 on its own, the rest 100 ms later, as a slow link delivers it.
        pane.keys("Escape")
        time.sleep(0.05)
        pane.text("[21~")
        s = pane.wait_for("Begroot.vbk")
        assert "[21~" not in s and "21~" not in s, s
        with open(os.path.join(notes, NOTE), "rb") as f:
            after = f.read()
        first = before.split(b"\r\n")[0]
        assert after.startswith(b"Q" + first + b"\r\n"), after[:40]
    finally:
        pane.close()


def stop_and_continue():
    notes = sample_notes(ROOT)
    pane = open_editor(notes)
    try:
        pane.text("a")
        pane.wait_for("*")
        pid = pane.pid()
        tty = pane.tty()
        os.kill(pid, signal.SIGSTOP)
        # Meanwhile the terminal is someone else's: modes for a shell, and its output.
        subprocess.run(["stty", "-F", tty, "icanon", "echo", "icrnl"], check=True)
        with open(tty, "w") as t:
            t.write("\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped  vindbak\r\n")
        pane.wait_for("Stopped")
        os.kill(pid, signal.SIGCONT)
        pane.wait_gone("Stopped")
        pane.wait_for("F10 Bewaar")
        # Keys are keys again at once: not echoed, not held until Enter.
        pane.text("b")
        pane.keys("F10")
        pane.wait_for("Begroot.vbk")
        with open(os.path.join(notes, NOTE), "rb") as f:
            assert f.read().startswith(b"ab"), "the typed keys did not reach the editor"
    finally:
        pane.close()


def ctrl_l_after_foreign_output():
    for screen in ("main menu", "editor"):
        notes = sample_notes(ROOT)
        if screen == "editor":
            pane = open_editor(notes)
            shown = "F10 Bewaar"
        else:
            pane = Pane(PROGRAM, notes, args=["x"])
            shown = MENU
        try:
            before = pane.wait_for(shown, timeout=8.0)
            with open(pane.tty(), "w") as t:
                t.write("\x1b[5;10HVREEMDE UITVOER\r\nBroadcast message from root\r\n")
            pane.wait_for("VREEMDE UITVOER")
            pane.keys("C-l")
            pane.wait_screen(before)
        finally:
            pane.close()
    # In the editor Ctrl-L is no form feed: the note saves as it does without it.
    saved = []
    for keys in (("Right", "C-l", "C-l", "F10"), ("Right", "F10")):
        notes = sample_notes(ROOT)
        pane = open_editor(notes)
        try:
            pane.keys(*keys)
            pane.wait_for("Begroot.vbk")
            with open(os.path.join(notes, NOTE), "rb") as f:
                saved.append(f.read())
        finally:
            pane.close()
    assert saved[0] == saved[1] and b"\x0c" not in saved[0], saved[0][:80]


TESTS = [urxvt_answers_at_start, split_f10_in_the_editor, stop_and_continue,
         ctrl_l_after_foreign_output]


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
