"""The terminal changing size under the built program in tmux: the screen in use is laid out again
for the new rows (the editor's window and a question over it at 24 rows and back, both still
answered; the viewer's page at 24 and at 40 rows), and a terminal made too small says so, keeps
the keys typed meanwhile and goes on with them when it is big enough again.

Usage: resize_e2e.py [path/to/vindbak]. The last line says "N passed, N failed"."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, run_tests, sample_notes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
FOLDER = "Financi\u00ebn"
LINES = 60


def long_note():
    return "".join("  Regel %d\r\n" % n for n in range(1, LINES + 1)).encode("cp437")


def open_list():
    """The program on the sample notes and one long note, in the list of the first folder."""
    notes = sample_notes(ROOT)
    path = os.path.join(notes, FOLDER, "ZZLANG.VBK")
    with open(path, "wb") as f:
        f.write(long_note())
    pane = Pane(PROGRAM, notes)
    pane.wait_for("Configuratie wijzigen", timeout=8.0)
    pane.keys("F")
    pane.wait_for("Tekst zoeken via bestanden")
    pane.keys("T")
    pane.wait_for("Zzlang.vbk")
    pane.keys("End")  # the bar to the long note, the last
    return pane, path


def rows(screen):
    return screen.split("\n")


def resized(pane, width, height):
    pane.resize(width, height)
    return rows(pane.wait_rows(height))


def wait_rows_show(pane, height, wanted, what):
    """Waits until each row number in wanted holds its text; the rows then."""
    return rows(pane.wait_until(
        lambda s: s.count("\n") == height and all(t in rows(s)[y] for y, t in wanted.items()),
        what))


def editor_and_question_at_24_rows_and_back():
    pane, path = open_list()
    try:
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        pane.wait_for("F10 Bewaar")
        pane.text("x")
        pane.wait_for("x  Regel 1")
        # The editor alone: its bottom frame and status line on the last two rows.
        resized(pane, 80, 24)
        r = wait_rows_show(pane, 24, {22: "\u2514", 23: "F10 Bewaar", 1: "x  Regel 1"},
                           "the editor at 24 rows")
        assert "*" in r[22], "the change mark on the bottom frame: %r" % r[22]
        # Someone else saves the note: F10 asks, over the editor.
        with open(path, "wb") as f:
            f.write(b"  elders bewaard\r\n")
        pane.keys("F10")
        pane.wait_for("Bewaren?")
        for height in (25, 24):
            pane.resize(80, height)
            r = wait_rows_show(pane, height, {height - 9: "Bewaren?", height - 7: "Nee",
                                              height - 5: "Ja", 1: "x  Regel 1"},
                               "the question over the editor at %d rows" % height)
            assert any("intussen gewijzigd!" in row for row in r), "\n".join(r)
        pane.resize(80, 25)
        wait_rows_show(pane, 25, {16: "Bewaren?"}, "the question back at 25 rows")
        pane.keys("j")
        pane.wait_for("vindbakbestanden")
        with open(path, "rb") as f:
            saved = f.read()
        assert saved == b"x" + long_note(), saved[:80]
    finally:
        pane.close()


def viewer_page_at_24_and_40_rows():
    pane, _ = open_list()
    try:
        pane.keys("Enter")
        pane.wait_for("BOF")
        r = resized(pane, 80, 24)
        r = wait_rows_show(pane, 24, {3: "Regel 1 ", 21: "Regel 19 ", 22: "\u255a",
                                      23: "Escape Stop"}, "the viewer at 24 rows")
        assert "Regel 20" not in "\n".join(r), "\n".join(r)
        resized(pane, 80, 40)
        wait_rows_show(pane, 40, {1: "BOF", 3: "Regel 1 ", 37: "Regel 35 ", 38: "\u255a",
                                  39: "Escape Stop"}, "the viewer at 40 rows")
        pane.keys("End")
        wait_rows_show(pane, 40, {1: "EOF", 3: "Regel 26 ", 37: "Regel 60 "},
                       "the viewer's last page at 40 rows")
        pane.keys("Escape")
        wait_rows_show(pane, 40, {39: "F5 Wijzigen"}, "the file list at 40 rows")
    finally:
        pane.close()


def too_small_then_big_keeps_the_typed_keys():
    pane, _ = open_list()
    try:
        pane.resize(60, 15)
        s = pane.wait_for("Het venster is te klein:")
        assert "minstens 80 x 24 nodig" in s and "(nu 60 x 15)." in s, s
        # Typed while the screen cannot be seen: the keys wait for it.
        pane.keys("Enter")
        pane.keys("End")
        pane.resize(80, 23)
        pane.wait_for("(nu 80 x 23).")
        pane.resize(80, 30)
        wait_rows_show(pane, 30, {1: "EOF", 27: "Regel 60 ", 29: "Escape Stop"},
                       "the viewer opened and at its end, at 30 rows")
    finally:
        pane.close()


TESTS = [editor_and_question_at_24_rows_and_back, viewer_page_at_24_and_40_rows,
         too_small_then_big_keeps_the_typed_keys]


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
