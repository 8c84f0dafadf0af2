"""Stop signals in a real terminal: for every kind of screen the built program is started in tmux,
brought to that screen and sent SIGTERM, SIGHUP or SIGINT. It must exit with 128 + the signal, the
shell's screen must come back, and `stty -a`, run next in the same pane, must show the terminal's
modes as the shell had them. In the editor the unsaved text must be in NAME.VBK.herstel beside the
note, and the note itself unchanged. Also: a resize to smaller and back on every kind of screen,
and a terminal that goes away (the tmux pane killed, or the whole server under a program in a
session of its own) while the editor runs.

Usage: signals_e2e.py [path/to/vindbak]. The last line says "N passed, N failed"."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import PLAIN_TERM, TIMEOUT_SCALE, Pane, run_tests, sample_notes, temp_dir  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
TYPED = "Nog niet bewaarde regel"


def start(notes=None, env=None, term=PLAIN_TERM):
    """The program in a pane; after it ends the same pane runs `stty -a` between two marks."""
    notes = notes or sample_notes(ROOT)
    script = ("%s x; s=$?; echo STTY-BEGIN; stty -a; echo STTY-END; exit $s" % _quote(PROGRAM))
    return Pane("/bin/sh", notes, args=("-c", script), env=env, term=term), notes


def program_pid(pane, timeout=5.0):
    """The vindbak process somewhere below the pane's shell."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        out = pane._tmux("list-panes", "-t", "e2e", "-F", "#{pane_pid}").strip()
        if out:
            todo = [int(out.splitlines()[0])]
            while todo:
                pid = todo.pop()
                try:
                    with open("/proc/%d/comm" % pid) as f:
                        if f.read().strip() == "vindbak":
                            return pid
                    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                        todo.extend(int(c) for c in f.read().split())
                except OSError:
                    pass
        time.sleep(0.02)
    raise AssertionError("no vindbak process under the pane")


def check_shell_back(pane, status, expected):
    assert status == expected, "exit status %d, expected %d; screen:\n%s" % (status, expected, pane.screen())
    s = pane.wait_for("STTY-END")
    for gone in ("Hoofdmenu", "Escape Stop", "\u2591\u2591\u2591"):
        assert gone not in s, "the program's screen stayed (%r):\n%s" % (gone, s)
    modes = s[s.index("STTY-BEGIN"):s.index("STTY-END")].split()
    for mode in ("icanon", "echo", "icrnl", "isig", "opost", "onlcr"):
        assert mode in modes, "stty shows -%s or lacks %s:\n%s" % (mode, mode, s)
    colours = pane.screen_with_colours()
    tail = colours[colours.index("STTY-BEGIN"):]
    assert "\x1b[" not in tail, "attributes still set after the program:\n%r" % tail[:200]


# ---- the screens: how to reach each one from the main menu, and what shows it ----

def main_menu(pane, notes):
    pane.wait_for("Informatie over het programma", timeout=8)


def config_menu(pane, notes):
    main_menu(pane, notes)
    pane.keys("Down", "Enter")
    pane.wait_for("Epson-compatible printer.")


def submenu(pane, notes):
    main_menu(pane, notes)
    pane.keys("f")
    pane.wait_for("Via zoekwoorden de tekst zoeken")


def index_form(pane, notes):
    submenu(pane, notes)
    pane.keys("b")
    pane.wait_for("Beschikbaar geheugen")


def file_list(pane, notes):
    submenu(pane, notes)
    pane.keys("t")
    pane.wait_for("vindbakbestanden")


def keyword_list(pane, notes):
    submenu(pane, notes)
    pane.keys("v")
    pane.wait_for("10 zoekwoorden")


def viewer(pane, notes):
    file_list(pane, notes)
    pane.keys("Enter")
    pane.wait_for("F7 Printen")


def editor(pane, notes):
    file_list(pane, notes)
    pane.keys("F5")
    pane.wait_for("Wijzig bestandenlijst")
    pane.keys("Enter")
    pane.wait_for("F10 Bewaar")
    pane.keys("C-PgDn", "End", "Enter")
    pane.text(TYPED)
    pane.wait_for(TYPED)


def during_fade(pane, notes):
    """No wait at all: the signal comes while the palette fades in at start-up (on a terminal
    whose colours can be changed)."""
    program_pid(pane)


during_fade.term = "xterm-256color"


SCREENS = [main_menu, config_menu, submenu, index_form, file_list, keyword_list, viewer, editor,
           during_fade]


def first_note(notes):
    d = os.path.join(notes, "Financi\u00ebn")
    return os.path.join(d, sorted(n for n in os.listdir(d) if n.endswith(".VBK"))[0])


def signal_case(screen, sig):
    def run():
        pane, notes = start(term=getattr(screen, "term", PLAIN_TERM))
        note = first_note(notes)
        with open(note, "rb") as f:
            before = f.read()
        try:
            screen(pane, notes)
            os.kill(program_pid(pane), sig)
            check_shell_back(pane, pane.exit_status(timeout=8), 128 + sig)
            with open(note, "rb") as f:
                assert f.read() == before, "the note changed"
            recovery = note + ".herstel"
            if screen is editor and sig in (signal.SIGTERM, signal.SIGHUP):
                assert os.path.exists(recovery), "no recovery file beside the note"
                with open(recovery, "rb") as f:
                    saved = f.read()
                assert (TYPED + "\r\n").encode() in saved, saved[-80:]
                assert saved.startswith(before.split(b"\r\n")[0]), saved[:80]
        finally:
            pane.close()
    run.__name__ = "%s_%s" % (screen.__name__, signal.Signals(sig).name)
    return run


def print_transfer_case(sig):
    """A printer that takes the first 64 KiB and then nothing: the signal comes mid-transfer."""
    def run():
        notes = sample_notes(ROOT)
        fifo = os.path.join(temp_dir("vindbak-lpt-"), "lpt1")
        os.mkfifo(fifo)
        holder = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)  # a reader that never reads
        big = os.path.join(notes, "Financi\u00ebn", "AAGROOT.VBK")
        with open(big, "wb") as f:
            f.write(b"Een lange regel tekst om de printer te vullen.\r\n" * 8000)
        pane, _ = start(notes=notes, env={"VINDBAK_LPT1": fifo})
        try:
            viewer(pane, notes)
            pane.keys("F7")
            pane.wait_for("\u2550\u2550\u25ba", timeout=8)  # the transfer's caption
            time.sleep(0.3)
            os.kill(program_pid(pane), sig)
            check_shell_back(pane, pane.exit_status(timeout=8), 128 + sig)
        finally:
            pane.close()
            os.close(holder)
    run.__name__ = "print_transfer_%s" % signal.Signals(sig).name
    return run


def resize_case(screen):
    """Smaller than the screen and back: the program keeps going and shows the screen again."""
    def run():
        pane, notes = start()
        try:
            screen(pane, notes)
            before = pane.screen()
            pane.resize(60, 15)
            small = pane.wait_for("Het venster is te klein:")
            assert "minstens 80 x 24 nodig" in small and "(nu 60 x 15)." in small, small
            pane.resize(80, 25)
            pane.wait_screen(before)
            os.kill(program_pid(pane), signal.SIGTERM)
            check_shell_back(pane, pane.exit_status(timeout=8), 128 + signal.SIGTERM)
        finally:
            pane.close()
    run.__name__ = "resize_%s" % screen.__name__
    return run


def terminal_gone_in_editor():
    """The pane killed under the editor: the program ends by itself and keeps the text."""
    pane, notes = start()
    note = first_note(notes)
    with open(note, "rb") as f:
        before = f.read()
    try:
        editor(pane, notes)
        pid = program_pid(pane)
        pane._tmux("kill-pane", "-t", "e2e")
        deadline = time.time() + 8
        while time.time() < deadline and os.path.exists("/proc/%d" % pid):
            with open("/proc/%d/stat" % pid) as f:
                if f.read().split(") ")[1].startswith("Z"):
                    break
            time.sleep(0.05)
        assert not os.path.exists("/proc/%d" % pid) or open("/proc/%d/stat" % pid).read().split(") ")[1].startswith("Z"), \
            "the program still runs without its terminal"
        with open(note, "rb") as f:
            assert f.read() == before, "the note changed"
        with open(note + ".herstel", "rb") as f:
            assert (TYPED + "\r\n").encode() in f.read()
    finally:
        pane.close()


def _ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1].startswith("Z")
    except OSError:
        return True


def terminal_server_killed_under_setsid():
    """The program in a session of its own, so that no SIGHUP reaches it when its terminal goes
    (as under setsid or a nohup-like wrapper); the whole tmux server killed while the editor holds
    unsaved text. Its reads then only see the end of input: it must end by itself, at once rather
    than spin, and leave the text in the recovery file."""
    notes = sample_notes(ROOT)
    note = first_note(notes)
    with open(note, "rb") as f:
        before = f.read()
    pane = Pane("setsid", notes, args=("-w", PROGRAM, "x"))
    try:
        editor(pane, notes)
        pid = program_pid(pane)
        assert os.getsid(pid) == pid, "not in a session of its own"
        pane._tmux("kill-server")
        deadline = time.time() + 1.0 * TIMEOUT_SCALE
        while time.time() < deadline and not _ended(pid):
            time.sleep(0.02)
        assert _ended(pid), "the program still runs without its terminal"
        with open(note, "rb") as f:
            assert f.read() == before, "the note changed"
        with open(note + ".herstel", "rb") as f:
            assert (TYPED + "\r\n").encode() in f.read()
    finally:
        pane.close()
        if not _ended(pid):
            os.kill(pid, signal.SIGKILL)


TESTS = ([signal_case(screen, sig) for screen in SCREENS for sig in SIGNALS]
         + [print_transfer_case(sig) for sig in SIGNALS]
         + [resize_case(screen) for screen in SCREENS if screen is not during_fade]
         + [terminal_gone_in_editor, terminal_server_killed_under_setsid])


def _quote(s):
    return "'" + str(s).replace("'", "'\\''") + "'"


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
