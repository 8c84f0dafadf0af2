"""End-to-end tests: the built program in tmux at 80 x 25, as a user drives it."""
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, run_tests, sample_notes, temp_dir  # noqa: E402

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


@e2e
def without_an_alternate_screen_the_farewell_stands_on_a_clear_screen():
    # The Linux console keeps what was drawn: the last menu must not stay above the farewell.
    pane, _ = start(term="linux")
    try:
        to_main_menu(pane)
        pane.keys("Escape")
        assert pane.exit_status() == 0
        lines = pane.screen().split("\n")
        assert lines[0] == "" and lines[1] == "Tot een volgende keer!", lines
        assert not any("Hoofdmenu" in line or "\u2591" in line for line in lines), lines
    finally:
        pane.close()


@e2e
def first_start_elsewhere_tells_where_the_configuration_went():
    empty = temp_dir("vindbak-empty-")
    pane, _ = start(notes=empty)
    try:
        s = to_main_menu(pane)
        assert "Diversen" in s, s
        pane.keys("Escape")
        assert pane.exit_status() == 0
        s = pane.screen()
        assert "Hoofdmenu" not in s, s
        # The pane wraps long lines at 80 columns; joined, the note reads as written.
        joined = s.replace("\n", "")
        cfg = os.path.join(os.path.realpath(empty), "VINDBAK.CFG")
        farewell = joined.find("Tot een volgende keer!")
        note = joined.find("vindbak: nieuw configuratiebestand: %s" % cfg)
        assert 0 <= farewell < note, s
        assert "vindbak: mappen met je notities in dat bestand" in joined, s
        assert os.path.isfile(cfg)
    finally:
        pane.close()
        shutil.rmtree(empty, ignore_errors=True)


def finish(pane):
    pane.keys("Escape")
    pane.wait_gone("Hoofdmenu")


def to_main_menu(pane):
    return pane.wait_for("Informatie over het programma", timeout=8)


@e2e
def info_box_then_configuration():
    pane, notes = start()
    try:
        to_main_menu(pane)
        pane.keys("Enter")
        s = pane.wait_for("VINDBAK.EXE is een programma dat tekst toegankelijk moet maken.")
        assert "Zoekwoorden zet je tussen tildes (~Wendlex~)." in s, s
        assert "Enter" in s.splitlines()[-1], s
        pane.keys("x")
        pane.wait_for("Hoofdmenu")
        pane.keys("Enter")  # the bar now stands on "Configuratie wijzigen"
        s = pane.wait_for("Epson-compatible printer.")
        assert "Deskjet-compatible printer" in s and "Configuratie" in s, s
        pane.keys("e")
        pane.wait_for("Hoofdmenu")
        with open(os.path.join(notes, "VINDBAK.CFG"), "rb") as f:
            lines = f.read().split(b"\r\n")
        assert lines[0].startswith(b";Dit is een Configuratiebestand bij VINDBAK.EXE ("), lines
        assert lines[1] == b"0", lines
        assert lines[2:7] == [b"Financi\x89n", b"Personeel", b"Gebouwen", b"Onderwijs", b"Diversen"], lines
        finish(pane)
        assert pane.exit_status() == 0
    finally:
        pane.close()


@e2e
def keyword_list_viewer_and_file_list_road():
    pane, _ = start()
    try:
        to_main_menu(pane)
        pane.keys("f")
        s = pane.wait_for("Via zoekwoorden de tekst zoeken")
        assert s.splitlines()[0].strip() == "Financi\u00ebn", s
        pane.keys("v")
        s = pane.wait_for("10 zoekwoorden")
        assert "Kasboek.vbk  ; kleine kas" in s, s
        pane.keys("Down", "Down", "Down", "Down", "Enter")
        s = pane.wait_for("Kasboek.vbk ")
        assert "BOF" in s and "F7 Printen" in s, s
        coloured = pane.screen_with_colours()
        row = [l for l in coloured.splitlines() if "bevat ten hoogste" in l][0]
        before, _, after = row.partition("kleine kas")
        assert before.rstrip(" ").endswith("m"), row  # the keyword starts its own colour run
        assert "~" not in pane.screen(), "tildes must not show"
        pane.keys("Escape")
        pane.wait_for("10 zoekwoorden")
        pane.keys("Enter")  # the list came back on the same entry
        s = pane.wait_for("Kasboek.vbk ")
        pane.keys("Escape")
        pane.wait_for("10 zoekwoorden")
        pane.keys("Escape")
        pane.wait_for("Tekst zoeken via bestanden")
        pane.keys("t")
        s = pane.wait_for("3 vindbakbestanden")
        assert "Begroot.vbk" in s and "Kasboek.vbk" in s and "Subsidie.vbk" in s, s
        assert "F5 Wijzigen" in s.splitlines()[-1], s
        pane.keys("Down", "Enter")
        s = pane.wait_for("Kasboek.vbk ")
        assert "BOF" in s, s
        pane.keys("Escape")
        s = pane.wait_for("3 vindbakbestanden")
        pane.keys("Enter")  # highlighted again: the same file opens
        pane.wait_for("Kasboek en kleine kas")
        pane.keys("Escape")
        pane.wait_for("3 vindbakbestanden")
        pane.keys("Escape")
        pane.wait_for("Tekst zoeken via bestanden")
        pane.keys("Escape")
        pane.wait_for("Informatie over het programma")
        finish(pane)
        assert pane.exit_status() == 0
    finally:
        pane.close()


@e2e
def search_every_folder_then_in_the_viewer():
    pane, notes = start()
    def folders():  # the files of the folders (the submenu's own index aside), time and size
        return {os.path.join(d, f): (os.stat(os.path.join(d, f)).st_mtime_ns,
                                     os.stat(os.path.join(d, f)).st_size)
                for d, _, files in os.walk(notes) if d != notes
                for f in files if f != "VINDBAK.DAT"}
    before = folders()
    try:
        to_main_menu(pane)
        pane.keys("z")
        s = pane.wait_for(" Zoeken in de teksten ")
        assert "Hoofdletters en accenten tellen niet mee." in s, s
        pane.text("JAAR")
        pane.keys("Enter")
        s = pane.wait_for("10 treffers in 8 teksten")
        assert any("\u2502 Personeel/Verlof.vbk       6  " in l and
                   "Niet opgenomen dagen vervallen na twee jaar." in l for l in s.splitlines()), s
        pane.keys("Down", "Down", "Down", "Enter")
        s = pane.wait_for(" Personeel/Verlof.vbk ")
        assert " 2/2 " in s.splitlines()[1] and "F3 Zoek" in s.splitlines()[-1], s
        coloured = pane.screen_with_colours()
        row = [l for l in coloured.splitlines() if "na twee" in l][0]
        before_match, _, _ = row.partition("jaar")
        assert before_match.rstrip(" ").endswith("m"), row  # the match starts its own colour run
        pane.keys("n")
        pane.wait_for(" 1/2 ")
        pane.keys("/")
        pane.wait_for(" Zoeken in de tekst ")
        pane.text("verlof")  # typed over the text offered
        pane.keys("Enter")
        pane.wait_for(" 2/3 ")  # forward from the line after the top one
        pane.text("/")
        pane.wait_for(" Zoek naar: ")
        pane.text("xyzzy")
        pane.keys("Enter")
        pane.wait_for("Niet gevonden: ")
        pane.keys("Escape")
        pane.wait_gone("Niet gevonden")
        pane.keys("Escape")
        s = pane.wait_for("10 treffers in 8 teksten")
        pane.keys("Escape")
        pane.wait_for("Informatie over het programma")
        # In one folder: its notes by their own names.
        pane.keys("f")
        pane.wait_for("Zoeken in de teksten")
        pane.keys("z")
        pane.wait_for(" Zoek naar: ")
        pane.text("begroting")
        pane.keys("Enter")
        s = pane.wait_for("treffer")
        assert "Begroot.vbk" in s and "Financi" not in s.split("treffer")[1], s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("Escape")
        finish(pane)
        assert pane.exit_status() == 0
    finally:
        pane.close()
    assert folders() == before, "the search wrote nothing"


@e2e
def print_from_the_viewer():
    port = os.path.join(temp_dir("vindbak-lpt-"), "lpt1")
    open(port, "wb").close()  # a printer that writes to a file: a missing one is not ready
    pane, notes = start(env={"VINDBAK_LPT1": port})
    try:
        to_main_menu(pane)
        pane.keys("f", "t")
        pane.wait_for("3 vindbakbestanden")
        pane.keys("Enter")
        pane.wait_for("Begroot.vbk ")
        pane.keys("F7")
        s = pane.wait_for("Wis?")
        assert "Nee" in s and "Ja" in s, s
        prn = os.path.join(notes, "Financi\u00ebn", "Begroot.PRN")
        assert os.path.exists(prn), os.listdir(os.path.dirname(prn))
        with open(prn, "rb") as f:
            printed = f.read()
        with open(port, "rb") as f:
            sent = f.read()
        assert sent == printed + b"\x0c", (len(sent), len(printed))
        assert printed.startswith(b"\x1b&l0O\x1b&l1L\x1b&k6W\x1b(10U\x1b(s0u0p5h12v0s3b3t2Q   Begroot.PRN   "), printed[:80]
        assert printed.endswith(b"\x0c"), printed[-10:]
        pane.keys("j")
        pane.wait_for("3 vindbakbestanden")
        assert not os.path.exists(prn)
        pane.keys("Escape", "Escape")
        pane.wait_for("Informatie over het programma")
        finish(pane)
        assert pane.exit_status() == 0
    finally:
        pane.close()


@e2e
def printer_not_ready_keeps_the_print_file():
    pane, notes = start(env={"VINDBAK_LPT1": "/nonexistent/dir/lpt1"})
    try:
        to_main_menu(pane)
        pane.keys("g", "t")
        pane.wait_for("vindbakbestanden")
        pane.keys("Enter")
        pane.wait_for("F7 Printen")
        pane.keys("F7")
        pane.wait_for("Printer is niet gereed...")
        pane.wait_gone("Printer is niet gereed...", timeout=6)
        s = pane.wait_for("vindbakbestanden")
        assert "Wis?" not in s
        prns = [n for n in os.listdir(os.path.join(notes, "Gebouwen")) if n.endswith(".PRN")]
        assert len(prns) == 1, prns
    finally:
        pane.close()


def cell_of(screen, text):
    """The column and row where text stands on the captured screen."""
    for row, line in enumerate(screen.split("\n")):
        if text in line:
            return line.index(text), row
    raise AssertionError("%r is not on the screen:\n%s" % (text, screen))


@e2e
def a_click_chooses_the_row_it_falls_on():
    pane, notes = start()
    try:
        s = to_main_menu(pane)
        pane.click(*cell_of(s, "Gebouwen"))  # the bar stands on the first item
        s = pane.wait_for("Tekst zoeken via bestanden")
        assert s.splitlines()[0].strip() == "Gebouwen", s
        pane.click(*cell_of(s, "Tekst zoeken via bestanden"))
        s = pane.wait_for("3 vindbakbestanden")
        x, y = cell_of(s, "Verhuur.vbk")
        pane.click(x + 30, y)
        s = pane.wait_for("BOF")
        assert "Verhuur van de zalen" in s and "Verhuur.vbk" in s.splitlines()[1], s
        pane.keys("Escape")
        s = pane.wait_for("3 vindbakbestanden")
        pane.click(x, y + 4)  # below the list: nothing
        time.sleep(0.3)
        assert pane.screen() == s, pane.screen()
        # The editor: a click puts the cursor on the cell, the line is not split.
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        s = pane.wait_for("VERHUUR.VBK")  # the note clicked has the bar
        before = s.split("\n")
        x, y = cell_of(s, "De grote zaal")
        pane.click(x + 3, y)
        pane.text("X")
        s = pane.wait_for("De Xgrote zaal")
        after = s.split("\n")
        assert len([line for line in after if line.strip()]) == len([line for line in before if line.strip()]), s
        with open(os.path.join(notes, "Gebouwen", "VERHUUR.VBK"), "rb") as f:
            kept = f.read()
        pane.keys("Escape")  # leaves without saving
        pane.wait_for("3 vindbakbestanden")
        with open(os.path.join(notes, "Gebouwen", "VERHUUR.VBK"), "rb") as f:
            assert f.read() == kept and b"De Xgrote" not in kept
        # The keyword list; the right button is Escape.
        pane.click(0, 0, button=2)
        s = pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.click(*cell_of(s, "Via zoekwoorden de tekst zoeken"))
        s = pane.wait_for("zoekwoorden ")
        pane.click(*cell_of(s, "Reserveringen"))  # the bar stands on "alarmcode" (Sleutels.vbk)
        s = pane.wait_for("BOF")
        assert "Verhuur.vbk" in s.splitlines()[1], s
        pane.keys("Escape", "Escape", "Escape")
        pane.wait_for("Hoofdmenu")
        finish(pane)
        assert pane.exit_status() == 0
    finally:
        pane.close()


@e2e
def edit_a_note_and_make_a_new_one():
    pane, notes = start()
    try:
        to_main_menu(pane)
        pane.keys("o", "t")
        pane.wait_for("vindbakbestanden")
        pane.keys("F5")
        s = pane.wait_for("Wijzig bestandenlijst")
        assert "Type de naam van het bestand in." in s and "CURSUS" in s, s
        pane.keys("Enter")
        s = pane.wait_for("CURSUS.VBK")
        assert "F10 Bewaar" in s.splitlines()[-1], s
        pane.keys("C-PgDn", "End", "Enter")
        pane.text("Nieuw: de cursus ~Omgaan met klachten~ start in maart.")
        pane.keys("Enter")
        long_line = "Aanmelden kan tot en met vrijdag bij het secretariaat, met een kopie naar de coordinator."
        pane.text(long_line)  # longer than the window: the last word wraps onto a new line
        s = pane.wait_for("coordinator.")
        assert "*" in s.splitlines()[23], s  # the change mark in the position indicator
        pane.keys("F10")
        pane.wait_for("vindbakbestanden")
        with open(os.path.join(notes, "Onderwijs", "CURSUS.VBK"), "rb") as f:
            data = f.read()
        head, _, last = long_line.rpartition(" ")
        expected = (b"Nieuw: de cursus ~Omgaan met klachten~ start in maart.\r\n" +
                    head.encode() + b"\r\n" + last.encode() + b"\r\n")
        assert data.endswith(expected), data[-200:]
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.text("nieuw")
        pane.keys("Enter")
        pane.wait_for("NIEUW.VBK")
        pane.text("Een nieuwe notitie over ~Excursies~")
        pane.keys("F10")
        s = pane.wait_for("Nieuw.vbk")
        assert "Een nieuwe notitie over" in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("v")
        s = pane.wait_for("zoekwoorden")
        assert "Omgaan met klachten" in s and "Excursies" in s, s
        pane.keys("Escape", "Escape")
        pane.wait_for("Informatie over het programma")
        finish(pane)
    finally:
        pane.close()


@e2e
def alt_keys_and_the_keypad_in_the_editor():
    """Alt combinations change nothing, keypad Enter breaks the line and the keypad's digits and
    operators are typed, on a terminal whose entry knows the keypad and on one whose entry does
    not (tmux-256color: keypad Enter comes as ESC O M)."""
    for term in ("xterm-256color", "tmux-256color"):
        pane, notes = start(term=term)
        try:
            to_main_menu(pane)
            pane.keys("o", "t")
            pane.wait_for("vindbakbestanden")
            pane.keys("F5")
            pane.wait_for("Wijzig bestandenlijst")
            pane.keys("Enter")
            pane.wait_for("F10 Bewaar")
            pane.keys("C-PgDn", "End", "Enter")
            pane.text("een")
            pane.keys("M-x")
            pane.text("twee")
            pane.keys("M-Enter")
            pane.text("drie")
            pane.keys("M-a", "M-BSpace", "KPEnter")
            pane.text("vier")
            pane.keys("KP1", "KP+", "KP2", "KP*", "KP/", "KP-", "KP.")
            s = pane.wait_for("vier1+2*/-.")
            assert "CURSUS.VBK" in s, "%s: the editor was left:\n%s" % (term, s)
            pane.keys("F10")
            pane.wait_for("vindbakbestanden")
            with open(os.path.join(notes, "Onderwijs", "CURSUS.VBK"), "rb") as f:
                data = f.read()
            assert data.endswith(b"\r\neentweedrie\r\nvier1+2*/-.\r\n"), (term, data[-80:])
            pane.keys("Escape", "Escape")
            pane.wait_for("Informatie over het programma")
            finish(pane)
            assert pane.exit_status() == 0
        finally:
            pane.close()


@e2e
def a_paste_is_typed_text_in_the_editor_and_nothing_elsewhere():
    """Text pasted in the main menu chooses nothing and leaves VINDBAK.CFG as it was; pasted in the
    name form it is typed there without submitting; pasted in the editor it is saved with F10 as
    exactly its lines."""
    for term in ("xterm-256color", "tmux-256color"):
        pane, notes = start(term=term)
        try:
            to_main_menu(pane)
            cfg = os.path.join(notes, "VINDBAK.CFG")
            with open(cfg, "rb") as f:
                before = f.read()
            pane.paste("Configuratie: Epson\n")
            # A key typed after the paste acts after it: the information, not the configuration.
            pane.keys("i")
            s = pane.wait_for("is een programma")
            assert "compatible printer" not in s, "%s: the paste chose something:\n%s" % (term, s)
            with open(cfg, "rb") as f:
                assert f.read() == before, term
            pane.keys("x")
            s = pane.wait_gone("is een programma")
            assert "Hoofdmenu" in s, s
            pane.keys("o", "t")
            pane.wait_for("vindbakbestanden")
            pane.keys("F5")
            pane.wait_for("Wijzig bestandenlijst")
            pane.paste("plak\r\n", raw=True)
            s = pane.wait_for(" plak ")
            assert "Wijzig bestandenlijst" in s, "%s: the paste submitted the name:\n%s" % (term, s)
            pane.keys("Enter")
            pane.wait_for("PLAK.VBK")
            pane.paste("Eerste regel ~Geplakt~\r\nTweede regel", raw=True)
            s = pane.wait_for("Tweede regel")
            assert "PLAK.VBK" in s, "%s: the editor was left:\n%s" % (term, s)
            pane.keys("F10")
            pane.wait_for("vindbakbestanden")
            with open(os.path.join(notes, "Onderwijs", "PLAK.VBK"), "rb") as f:
                data = f.read()
            assert data == b"Eerste regel ~Geplakt~\r\nTweede regel\r\n", (term, data)
            pane.keys("Escape", "Escape")
            pane.wait_for("Informatie over het programma")
            finish(pane)
            assert pane.exit_status() == 0
            with open(cfg, "rb") as f:
                assert f.read() == before, term
        finally:
            pane.close()


@e2e
def notes_written_in_utf8():
    notes = temp_dir("vindbak-e2e-utf8-")
    os.mkdir(os.path.join(notes, "Recepten"))
    with open(os.path.join(notes, "VINDBAK.CFG"), "wb") as f:
        f.write(";Mijn mappen \u2014 thuis\r\n1\r\nRecepten\r\n".encode())
    note = ("Ingredi\u00ebnten voor cr\u00e8me br\u00fbl\u00e9e \u20ac 5 \u2014 ok\r\n"
            "~cr\u00e8me br\u00fbl\u00e9e~ en \u00a7 3 \u2192 klaar\r\n").encode()
    path = os.path.join(notes, "Recepten", "RECEPT.VBK")
    with open(path, "wb") as f:
        f.write(note)
    pane, _ = start(notes=notes)
    try:
        to_main_menu(pane)
        pane.keys("r", "t")
        s = pane.wait_for("Recept.vbk")
        assert "Ingredi\u00ebnten voor cr\u00e8me br\u00fbl\u00e9e \u25a0 5 \u25a0 ok" in s, s
        pane.keys("Enter")
        s = pane.wait_for("Beweeg scherm")
        assert " cr\u00e8me br\u00fbl\u00e9e  en \u00a7 3 \u25a0 klaar" in s, s
        pane.keys("Escape")
        pane.wait_for("vindbakbestanden")
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        pane.wait_for("RECEPT.VBK")
        pane.keys("Down", "End")
        pane.text(" n\u00fc")
        pane.wait_for("klaar n\u00fc")
        assert pane._tmux("display-message", "-p", "-t", "e2e", "#{window_bell_flag}").strip() == "0"
        # Code page 437 has no euro sign: a UTF-8 note keeps it all the same, shown as the stand-in.
        pane.text("\u20ac")
        pane.wait_for("klaar n\u00fc\u25a0")
        assert pane._tmux("display-message", "-p", "-t", "e2e", "#{window_bell_flag}").strip() == "0"
        pane.keys("F10")
        pane.wait_for("vindbakbestanden")
        with open(path, "rb") as f:
            data = f.read()
        assert data == note.replace(b"klaar\r\n", "klaar n\u00fc\u20ac\r\n".encode()), data
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("v")
        s = pane.wait_for("zoekwoorden")
        assert "Recept.vbk   ; cr\u00e8me br\u00fbl\u00e9e" in s, s
        pane.keys("Escape", "Escape")
        to_main_menu(pane)
        finish(pane)
    finally:
        pane.close()


@e2e
def sigterm_restores_the_terminal():
    pane, _ = start()
    try:
        to_main_menu(pane)
        os.kill(pane.pid(), signal.SIGTERM)
        assert pane.exit_status() == 143
        assert "Hoofdmenu" not in pane.screen()
    finally:
        pane.close()


@e2e
def too_small_a_terminal_is_refused():
    pane, _ = start(width=70, height=20)
    try:
        assert pane.exit_status() == 1
        assert "80" in pane.screen(), pane.screen()
    finally:
        pane.close()


@e2e
def eight_colours_and_no_colour_stay_usable():
    for env, term in (({}, "xterm"), ({"NO_COLOR": "1"}, "xterm-256color")):
        pane, _ = start(term=term, env=env)
        try:
            to_main_menu(pane)
            pane.keys("Escape")
            assert pane.exit_status() == 0
            assert "Tot een volgende keer!" in pane.screen()
        finally:
            pane.close()


@e2e
def resize_redraws_the_screen():
    pane, _ = start()
    try:
        to_main_menu(pane)
        pane.resize(100, 30)
        pane.wait_rows(30)
        pane.resize(80, 25)
        s = pane.wait_for("Informatie over het programma")
        assert "Escape Stop" in s, s
        finish(pane)
    finally:
        pane.close()


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
