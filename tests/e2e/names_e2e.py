"""End-to-end: names as Unix keeps them. Notes and folders that differ only in case, a folder named
outside code page 437, an index that follows renames and names only the folder's notes, long names
in the lists, and a main menu that follows a configuration edited by hand."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, run_tests, temp_dir  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
TESTS = []
# The first line of every index the program writes; the old reader passes over it.
FORM = b";VINDBAK index 2\r\n"


def e2e(f):
    TESTS.append(f)
    return f


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def home(folders, names=None, root=None):
    """A start directory with VINDBAK.CFG naming the folders (CP437), and the notes given as
    {"Folder/NAME.VBK": bytes}."""
    d = root or temp_dir("vindbak-names-")
    config = b";Dit is een Configuratiebestand bij VINDBAK.EXE (21.12.26)\r\n1\r\n"
    config += b"".join(n.encode("cp437") + b"\r\n" for n in (names or list(folders)))
    write(os.path.join(d, "VINDBAK.CFG"), config)
    for folder, notes in folders.items():
        os.makedirs(os.path.join(d, folder), exist_ok=True)
        for name, data in notes.items():
            write(os.path.join(d, folder, name), data)
    return d


def start(cwd, **kw):
    pane = Pane(PROGRAM, cwd, args=("x",), **kw)
    pane.wait_for("Informatie over het programma", timeout=8)
    return pane


def enter_first_folder(pane):
    """From the main menu into the first configured folder's submenu."""
    pane.keys("Down", "Down", "Enter")
    return pane.wait_for("Via zoekwoorden de tekst zoeken")


def back_to_main_menu(pane):
    """From a list of a folder back to the main menu."""
    pane.keys("Escape")
    pane.wait_for("Via zoekwoorden de tekst zoeken")
    pane.keys("Escape")
    pane.wait_for("Informatie over het programma")


def made_once(index, entry, stamps):
    """The index made at the first entry is the one found at every later one."""
    if entry == 1:
        stamps[index] = os.stat(index).st_mtime_ns
    else:
        assert os.stat(index).st_mtime_ns == stamps[index], "entered again: the index is current"


def leave(pane):
    pane.keys("Escape")
    pane.wait_for("Informatie over het programma")
    pane.keys("Escape")
    assert pane.exit_status() == 0


@e2e
def names_outside_code_page_437_are_listed_opened_and_saved_as_themselves():
    """A start directory Łódź, a note €uro.VBK, a note café.VBK stored decomposed, one whose name
    is not UTF-8, and a folder configured as Financiën but stored decomposed."""
    root = temp_dir("vindbak-names-")
    start_dir = os.path.join(root, "\u0141\u00f3d\u017a", "notities")
    euro = "\u20acuro.VBK".encode()
    cafe = "cafe\u0301.VBK".encode()
    latin = b"oud\xe9.VBK"
    d = home({"Personeel": {}, "Financie\u0308n": {"NOTA.VBK": b"geld\r\n"}},
             names=["Personeel", "Financi\u00ebn"], root=start_dir)
    folder = os.path.join(d.encode(), b"Personeel")
    write(os.path.join(folder, euro), b"~munt~ euro\r\n")
    write(os.path.join(folder, cafe), b"~koffie~ cafe\r\n")
    write(os.path.join(folder, latin), b"~oud~ latin\r\n")
    pane = start(d)
    try:
        enter_first_folder(pane)
        pane.keys("t")
        s = pane.wait_for("3 vindbakbestanden")
        assert "Caf\u00e9.vbk" in s and "\u25a0uro.vbk" in s and "Oud\u25a0.vbk" in s, s
        pane.keys("Enter")  # Café.vbk sorts first
        s = pane.wait_for("BOF")
        assert "koffie  cafe" in s, s
        pane.keys("Escape")
        pane.wait_for("3 vindbakbestanden")
        pane.keys("Down", "Down", "F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        s = pane.wait_for("F10 Bewaar")
        assert "munt~ euro" in s, s
        pane.text("Nieuw ")
        pane.keys("F10")
        pane.wait_for("3 vindbakbestanden")
        assert read(os.path.join(folder, euro)) == b"Nieuw ~munt~ euro\r\n"
        assert read(os.path.join(folder, cafe)) == b"~koffie~ cafe\r\n"
        assert sorted(n for n in os.listdir(folder) if n != b"VINDBAK.DAT") == sorted([euro, cafe, latin])
        index = read(os.path.join(folder, b"VINDBAK.DAT"))
        assert b"~munt" in index and b"~koffie" in index and b"~oud" in index, index
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("Escape")
        pane.wait_for("Informatie over het programma")
        # Back in the start directory (the bar on the folder left): the decomposed folder is
        # entered by its composed name.
        pane.keys("Down", "Enter")
        s = pane.wait_for("Via zoekwoorden de tekst zoeken")
        assert "Bestaat subdirectory" not in s, s
        assert os.path.exists(os.path.join(d, "Financie\u0308n", "VINDBAK.DAT"))
        leave(pane)
        assert not os.path.exists(os.path.join(root, "VINDBAK.CFG"))
    finally:
        pane.close()


@e2e
def twin_notes_open_edit_and_print_as_themselves():
    d = home({"Notities": {"NOTE.VBK": b"Grote ~hoofdletters~\r\n",
                           "note.vbk": b"kleine ~letters~\r\n"}})
    folder = os.path.join(d, "Notities")
    port = os.path.join(temp_dir("vindbak-lpt-"), "lpt1")
    write(port, b"")
    pane = start(d, env={"VINDBAK_LPT1": port})
    try:
        enter_first_folder(pane)
        index = read(os.path.join(folder, "VINDBAK.DAT"))
        assert index == FORM + b"2\r\n2\r\nNOTE.VBK~hoofdletters\r\n0\r\nnote.vbk~letters\r\n0\r\n", index
        pane.keys("t")
        s = pane.wait_for("2 vindbakbestanden")
        assert "  NOTE.VBK        Grote ~hoofdletters~" in s, s
        assert "  note.vbk        kleine ~letters~" in s, s
        pane.keys("Enter")
        s = pane.wait_for("BOF")
        assert " NOTE.VBK " in s and "Grote  hoofdletters" in s and "kleine" not in s, s
        pane.keys("Escape")
        pane.wait_for("2 vindbakbestanden")
        pane.keys("Down", "Enter")
        s = pane.wait_for("BOF")
        assert " note.vbk " in s and "kleine  letters" in s and "Grote" not in s, s
        pane.keys("Escape")
        pane.wait_for("2 vindbakbestanden")
        # The list came back on note.vbk: F5 edits that note, not its twin.
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        s = pane.wait_for("F10 Bewaar")
        assert "/Notities/note.vbk" in s.splitlines()[0], s
        assert "kleine ~letters~" in s, s
        pane.text("Ook ")
        pane.keys("F10")
        pane.wait_for("2 vindbakbestanden")
        assert read(os.path.join(folder, "note.vbk")) == b"Ook kleine ~letters~\r\n"
        assert read(os.path.join(folder, "NOTE.VBK")) == b"Grote ~hoofdletters~\r\n"
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        # The keyword list: each entry opens its own note, and F7 prints that one.
        pane.keys("v")
        s = pane.wait_for("2 zoekwoorden")
        assert " NOTE.VBK     ; hoofdletters " in s and " note.vbk     ; letters " in s, s
        pane.keys("Down", "Enter")
        s = pane.wait_for("BOF")
        assert "Ook kleine  letters" in s and "Grote" not in s, s
        pane.keys("F7")
        pane.wait_for("Wis?")
        sent = read(port)
        assert b"Ook kleine" in sent and b"Grote" not in sent, sent
        pane.keys("j")
        pane.wait_for("2 zoekwoorden")
        pane.keys("Up", "Enter")
        s = pane.wait_for("BOF")
        assert "Grote  hoofdletters" in s and "kleine" not in s, s
        pane.keys("Escape")
        pane.wait_for("2 zoekwoorden")
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        leave(pane)
    finally:
        pane.close()


@e2e
def twin_directories_and_a_folder_outside_code_page_437():
    root = os.path.join(temp_dir("vindbak-names-"), "Werk\u20ac")
    os.makedirs(root)
    d = home({"NOTES": {"NOTE.VBK": b"van NOTES\r\n"}, "notes": {"NOTE.VBK": b"van notes\r\n"}},
             names=["NOTES"], root=root)
    pane = start(d)
    try:
        enter_first_folder(pane)
        pane.keys("t")
        pane.wait_for("1 vindbakbestanden")
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        s = pane.wait_for("F10 Bewaar")
        title = s.splitlines()[0]
        assert "/NOTES/NOTE.VBK" in title and "Werk" in title, title
        assert "van NOTES" in s, s  # opened through the folder as it stands, not empty
        pane.keys("End")
        pane.text(" bewaard")
        pane.keys("F10")
        pane.wait_for("1 vindbakbestanden")
        assert read(os.path.join(d, "NOTES", "NOTE.VBK")) == b"van NOTES bewaard\r\n"
        assert read(os.path.join(d, "notes", "NOTE.VBK")) == b"van notes\r\n"
        # A stop signal while editing: the recovery file stands beside the note it belongs to.
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        pane.wait_for("F10 Bewaar")
        pane.text("herstel ")
        pane.wait_for("herstel van NOTES")
        os.kill(pane.pid(), signal.SIGTERM)
        assert pane.exit_status() == 143
        assert read(os.path.join(d, "NOTES", "NOTE.VBK.herstel")) == b"herstel van NOTES bewaard\r\n"
        assert sorted(os.listdir(os.path.join(d, "notes"))) == ["NOTE.VBK"]
        assert read(os.path.join(d, "NOTES", "NOTE.VBK")) == b"van NOTES bewaard\r\n"
    finally:
        pane.close()


@e2e
def index_follows_a_rename_and_a_move_under_an_old_stamp():
    d = home({"Notities": {"EEN.VBK": b"~een~\r\n", "TWEE.VBK": b"~twee~\r\n"}})
    folder = os.path.join(d, "Notities")
    old = time.time() - 86400
    for n in ("EEN.VBK", "TWEE.VBK"):
        os.utime(os.path.join(folder, n), (old, old))
    pane = start(d)
    try:
        enter_first_folder(pane)
        pane.keys("v")
        s = pane.wait_for("2 zoekwoorden")
        assert " Een.vbk      ; een " in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("Escape")
        pane.wait_for("Informatie over het programma")
        stamp = os.stat(os.path.join(folder, "VINDBAK.DAT")).st_mtime_ns
        # A rename, and a recovered text renamed over its note (as the README advises), both
        # under the old modification time and with the count unchanged.
        os.rename(os.path.join(folder, "EEN.VBK"), os.path.join(folder, "DRIE.VBK"))
        recovered = os.path.join(folder, "TWEE.VBK.herstel")
        write(recovered, b"~hersteld~\r\n")
        os.utime(recovered, (old, old))
        os.rename(recovered, os.path.join(folder, "TWEE.VBK"))
        pane.keys("n")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        assert os.stat(os.path.join(folder, "VINDBAK.DAT")).st_mtime_ns != stamp
        pane.keys("v")
        s = pane.wait_for("2 zoekwoorden")
        assert " Drie.vbk     ; een " in s and " Twee.vbk     ; hersteld " in s, s
        pane.keys("Enter")
        s = pane.wait_for("BOF")
        assert " Drie.vbk " in s, s
        pane.keys("Escape")
        pane.wait_for("2 zoekwoorden")
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        leave(pane)
    finally:
        pane.close()


@e2e
def damaged_index_naming_dot_dot_and_a_dot_file_is_rebuilt():
    d = home({"Notities": {"NOTA.VBK": b"~alfa~\r\n"}})
    folder = os.path.join(d, "Notities")
    write(os.path.join(d, "geheim.txt"), b"~wachtwoord~ 1234\r\n")
    os.symlink(os.path.join(d, "geheim.txt"), os.path.join(folder, ".geheim"))
    old = time.time() - 86400
    os.utime(os.path.join(folder, "NOTA.VBK"), (old, old))
    # Newer than the note and made for one note: only its records give it away.
    write(os.path.join(folder, "VINDBAK.DAT"),
          FORM + b"3\r\n1\r\n.geheim~wachtwoord\r\n0\r\n..~ouder\r\n0\r\nNota.vbk~alfa\r\n0\r\n")
    pane = start(d)
    try:
        enter_first_folder(pane)
        assert read(os.path.join(folder, "VINDBAK.DAT")) == FORM + b"1\r\n1\r\nNota.vbk~alfa\r\n0\r\n"
        pane.keys("v")
        s = pane.wait_for("1 zoekwoorden")
        assert " Nota.vbk     ; alfa " in s, s
        assert "wachtwoord" not in s and "geheim" not in s and "ouder" not in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        leave(pane)
    finally:
        pane.close()


@e2e
def more_than_32767_notes_keep_a_current_index():
    count = 32768
    d = home({"Notities": {"N00000.VBK": b"~eerste~\r\n"}})
    folder = os.path.join(d, "Notities")
    for i in range(1, count):
        open(os.path.join(folder, "N%05d.VBK" % i), "wb").close()
    pane = start(d)
    try:
        enter_first_folder(pane)
        index = os.path.join(folder, "VINDBAK.DAT")
        assert read(index) == FORM + b"1\r\n32768\r\nN00000.vbk~eerste\r\n0\r\n", read(index)[:40]
        stamp = os.stat(index).st_mtime_ns
        pane.keys("b")
        s = pane.wait_for("Gegevens van VINDBAK.DAT", timeout=10)
        assert "Aantal VBK-bestanden in directory Notities  : 32768" in s, s
        pane.keys("Enter")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("Escape")
        pane.wait_for("Informatie over het programma")
        pane.keys("n")
        pane.wait_for("Via zoekwoorden de tekst zoeken", timeout=10)
        assert os.stat(index).st_mtime_ns == stamp, "entered again: the index is current"
        leave(pane)
    finally:
        pane.close()


@e2e
def index_form_says_when_the_index_cannot_be_rebuilt():
    if os.geteuid() != 0:
        print("skipped: needs root to run the program as a user who cannot write the folder")
        return
    d = home({"Notities": {"NOTA.VBK": b"~alfa~\r\n"}})
    folder = os.path.join(d, "Notities")
    old = time.time() - 86400
    os.utime(os.path.join(folder, "NOTA.VBK"), (old, old))
    write(os.path.join(folder, "VINDBAK.DAT"), FORM + b"1\r\n1\r\nNota.vbk~alfa\r\n0\r\n")
    for p in (os.path.dirname(d), d, folder):
        os.chmod(p, 0o755)
    before = read(os.path.join(folder, "VINDBAK.DAT"))
    pane = Pane("setpriv", d, args=("--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                     PROGRAM, "x"))
    try:
        pane.wait_for("Informatie over het programma", timeout=8)
        enter_first_folder(pane)
        pane.keys("b")
        pane.wait_for("Wil je VINDBAK.DAT updaten?")
        pane.keys("BSpace")
        pane.text("j")
        pane.keys("Enter")
        s = pane.wait_for("VINDBAK.DAT is niet opnieuw te maken!")
        pane.wait_for("Via zoekwoorden de tekst zoeken", timeout=6)
        assert read(os.path.join(folder, "VINDBAK.DAT")) == before
        leave(pane)
    finally:
        pane.close()


@e2e
def an_unreadable_note_costs_only_itself():
    if os.geteuid() != 0:
        print("skipped: needs root to run the program as a user who cannot read a note")
        return
    notes = {"EEN.VBK": b"~een~\r\n", "GEHEIM.VBK": b"~geheim~\r\n", "TWEE.VBK": b"\r\n~twee~\r\n"}
    d = home({"Notities": notes})
    folder = os.path.join(d, "Notities")
    user_home = temp_dir("vindbak-home-")
    # A colleague's private note beside the shared ones, in a folder everyone may write.
    for p in (os.path.dirname(d), d):
        os.chmod(p, 0o755)
    os.chmod(folder, 0o777)
    os.chmod(os.path.join(folder, "GEHEIM.VBK"), 0o600)
    os.chown(user_home, 65534, 65534)
    index = os.path.join(folder, "VINDBAK.DAT")
    message = "Bestand GEHEIM.VBK is niet te openen!"
    built = FORM + b";niet te openen: GEHEIM.VBK\r\n2\r\n2\r\nEen.vbk~een\r\n0\r\nTwee.vbk~twee\r\n1\r\n"
    pane = Pane("setpriv", d, args=("--reuid=65534", "--regid=65534", "--clear-groups",
                                     PROGRAM, "x"), env={"HOME": user_home})
    stamps = {}
    try:
        pane.wait_for("Informatie over het programma", timeout=8)
        for entry in (1, 2):
            pane.keys("n")
            pane.wait_for(message)
            pane.keys("Enter")
            pane.wait_for("Via zoekwoorden de tekst zoeken")
            assert read(index) == built, read(index)
            made_once(index, entry, stamps)
            # Each list opens without the message again: told once per entry.
            pane.keys("v")
            s = pane.wait_for("2 zoekwoorden")
            assert " Een.vbk      ; een " in s and " Twee.vbk     ; twee " in s, s
            assert message not in s, s
            pane.keys("Escape")
            pane.wait_for("Via zoekwoorden de tekst zoeken")
            pane.keys("t")
            s = pane.wait_for("vindbakbestanden")
            assert " 3 vindbakbestanden " in s and "Geheim.vbk" in s and message not in s, s
            back_to_main_menu(pane)
        # The colleague shares the note: the change of its mode is a change of the folder.
        os.chmod(os.path.join(folder, "GEHEIM.VBK"), 0o644)
        pane.keys("n")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("v")
        s = pane.wait_for("3 zoekwoorden")
        assert " Geheim.vbk   ; geheim " in s and message not in s, s
        assert read(index) == FORM + b"3\r\n3\r\nEen.vbk~een\r\n0\r\nGeheim.vbk~geheim\r\n0\r\n" \
            b"Twee.vbk~twee\r\n1\r\n", read(index)
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        leave(pane)
    finally:
        pane.close()


@e2e
def a_folder_of_more_than_3000_keywords_is_indexed_whole_and_current():
    notes = {"N%03d.VBK" % n: b"".join(b"regel ~n%03d-%02d~\r\n" % (n, k) for k in range(21))
             for n in range(150)}
    d = home({"Notities": notes})
    folder = os.path.join(d, "Notities")
    old = time.time() - 86400
    for name in notes:
        os.utime(os.path.join(folder, name), (old, old))
    index = os.path.join(folder, "VINDBAK.DAT")
    pane = start(d)
    stamps = {}
    try:
        for entry in (1, 2):
            # Typed ahead: no message stands in the way of the keys.
            pane.keys("n", "v")
            s = pane.wait_for("3150 zoekwoorden", timeout=10)
            assert "zoekwoorden toegestaan" not in s, s
            assert " N000.vbk     ; n000-00 " in s, s
            pane.keys("End")
            s = pane.wait_for("n149-20")
            assert " N149.vbk     ; n149-20 " in s, s
            records = read(index).split(b"\r\n")
            assert records[:3] == [FORM.strip(), b"3150", b"150"], records[:3]
            for n in range(150):
                assert sum(r.startswith(b"N%03d.vbk~" % n) for r in records) == 21, n
            made_once(index, entry, stamps)
            back_to_main_menu(pane)
        pane.keys("Escape")
        assert pane.exit_status() == 0
    finally:
        pane.close()


@e2e
def an_index_of_the_old_form_is_made_again_once():
    # Written by an earlier build: the UTF-8 note's keyword kept as its bytes, so that the list
    # showed it garbled, and taken as current since no note is newer.
    d = home({"Notities": {"CAFE.VBK": "Het ~café~ om de hoek\r\n".encode("utf-8")}})
    folder = os.path.join(d, "Notities")
    old = time.time() - 86400
    os.utime(os.path.join(folder, "CAFE.VBK"), (old, old))
    index = os.path.join(folder, "VINDBAK.DAT")
    write(index, b"1\r\n1\r\nCafe.vbk~caf\xc3\xa9\r\n0\r\n")
    pane = start(d)
    stamps = {}
    try:
        for entry in (1, 2):
            pane.keys("n")
            pane.wait_for("Via zoekwoorden de tekst zoeken")
            assert read(index) == FORM + b"1\r\n1\r\nCafe.vbk~caf\x82\r\n0\r\n", read(index)
            made_once(index, entry, stamps)
            pane.keys("v")
            s = pane.wait_for("1 zoekwoorden")
            assert " Cafe.vbk     ; café " in s, s
            back_to_main_menu(pane)
        pane.keys("Escape")
        assert pane.exit_status() == 0
    finally:
        pane.close()


@e2e
def long_names_widen_both_lists_and_dos_names_keep_their_layout():
    d = home({"Lang": {"Boodschappenlijst.vbk": b"~melk~ en brood\r\n", "A.VBK": b"~appel~\r\n"},
              "Kort": {"KASBOEK.VBK": b"Kasboek ~kleine kas~\r\n", "A.VBK": b"~appel~\r\n"}})
    pane = start(d)
    try:
        pane.keys("l")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("t")
        s = pane.wait_for("2 vindbakbestanden")
        assert "  Boodschappenlijst.vbk   ~melk~ en brood  " in s, s
        assert "  A.vbk                   ~appel~  " in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("v")
        s = pane.wait_for("2 zoekwoorden")
        rows = [r for r in s.splitlines() if " ; " in r]
        assert len(rows) == 2 and len({r.index(" ; ") for r in rows}) == 1, rows
        assert " A.vbk                 ; appel " in s, s
        assert " Boodschappenlijst.vbk ; melk " in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("Escape")
        pane.wait_for("Informatie over het programma")
        # DOS names: the layout and the index as they have always been.
        pane.keys("k")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        assert read(os.path.join(d, "Kort", "VINDBAK.DAT")) == \
            FORM + b"2\r\n2\r\nA.vbk~appel\r\n0\r\nKasboek.vbk~kleine kas\r\n0\r\n"
        pane.keys("t")
        s = pane.wait_for("2 vindbakbestanden")
        assert "  A.vbk           ~appel~  " in s and "  Kasboek.vbk     Kasboek ~kleine kas~  " in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        pane.keys("v")
        s = pane.wait_for("2 zoekwoorden")
        assert " A.vbk        ; appel " in s and " Kasboek.vbk  ; kleine kas " in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        leave(pane)
    finally:
        pane.close()


@e2e
def main_menu_follows_a_configuration_edited_by_hand():
    d = home({"Financi\u00ebn": {"A.VBK": b"geld\r\n"}, "Personeel": {"A.VBK": b"mensen\r\n"},
              "Diversen": {"A.VBK": b"overig\r\n"}})
    pane = start(d)
    try:
        s = pane.screen()
        assert "Financi\u00ebn" in s and "Personeel" in s, s
        # Edited by hand while the program runs: another order, and a name fewer.
        write(os.path.join(d, "VINDBAK.CFG"), b";met de hand\r\n1\r\nDiversen\r\nOnbekend\r\n")
        pane.keys("c")
        pane.wait_for("Deskjet-compatible printer")
        pane.keys("Escape")
        s = pane.wait_for("Informatie over het programma")
        assert "Diversen" in s and "Onbekend" in s, s
        assert "Financi\u00ebn" not in s and "Personeel" not in s, s
        pane.keys("Down", "Enter")
        s = pane.wait_for("Via zoekwoorden de tekst zoeken")
        assert s.splitlines()[0].strip() == "Diversen", s
        pane.keys("t")
        s = pane.wait_for("1 vindbakbestanden")
        assert "overig" in s, s
        pane.keys("Escape")
        pane.wait_for("Via zoekwoorden de tekst zoeken")
        leave(pane)
    finally:
        pane.close()


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
