"""End-to-end: no note is lost when the program runs as an ordinary user on a shared folder, a
folder it cannot write, or a note it cannot read. The program runs under setpriv as nobody."""
import os
import shutil
import signal
import stat
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, Skipped, run_tests, sample_notes, temp_dir  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
NOBODY = 65534
SHARED_GROUP = 100  # "users" on Debian
TESTS = []


def e2e(f):
    TESTS.append(f)
    return f


def notes_for_nobody():
    """A copy of the sample notes that nobody owns, and a home directory for nobody."""
    notes = sample_notes(ROOT)
    home = temp_dir("vindbak-home-")
    for top in (notes, home):
        os.chmod(top, 0o755)
        for d, dirs, files in os.walk(top):
            for n in [d] + [os.path.join(d, x) for x in dirs + files]:
                os.chown(n, NOBODY, NOBODY)
    return notes, home


def start_as_nobody(notes, home, groups=None):
    ids = ["--reuid=%d" % NOBODY, "--regid=%d" % NOBODY]
    ids += ["--groups=%s" % ",".join(str(g) for g in groups)] if groups else ["--clear-groups"]
    return Pane(shutil.which("setpriv"), notes, args=ids + [PROGRAM, "x"],
                env={"HOME": home, "XDG_STATE_HOME": ""})


def open_folder(pane, letter, message=None):
    pane.wait_for("Informatie over het programma", timeout=8)
    pane.keys(letter)
    pane.wait_for(message or "Submenu", timeout=8)
    # An index that cannot be written says so first; its message must not take the key.
    pane.wait_gone("Bericht", timeout=8)
    pane.keys("t")
    return pane.wait_for("vindbakbestanden", timeout=8)


def edit_first_note(pane, typed):
    pane.keys("F5")
    pane.wait_for("Wijzig bestandenlijst")
    pane.keys("Enter")
    pane.wait_for("F10 Bewaar")
    pane.text(typed)
    pane.wait_for(typed)


def read(path):
    with open(path, "rb") as f:
        return f.read()


@e2e
def read_only_folder_saves_in_place_and_recovers_into_the_state_directory():
    notes, home = notes_for_nobody()
    folder = os.path.join(notes, "Financi\u00ebn")
    note = os.path.join(folder, "BEGROOT.VBK")
    before = read(note)
    os.chmod(folder, 0o555)
    inode = os.stat(note).st_ino
    entries = sorted(os.listdir(folder))
    state = os.path.join(home, ".local", "state", "vindbak")

    pane = start_as_nobody(notes, home)
    try:
        open_folder(pane, "f")
        edit_first_note(pane, "ABC ")
        pane.keys("F10")
        pane.wait_for("vindbakbestanden", timeout=10)
        saved = read(note)
        # Saved in the editor's format (leading spaces as tabs), line for line.
        assert saved.split(b"\r\n")[0] == b"ABC " + before.split(b"\r\n")[0], saved[:80]
        assert saved.count(b"\r\n") == before.count(b"\r\n"), saved
        st = os.stat(note)
        assert st.st_ino == inode and st.st_uid == NOBODY, st
        assert sorted(os.listdir(folder)) == entries, os.listdir(folder)
        assert os.listdir(state) == [], os.listdir(state)  # the copy of the old bytes is gone

        # A hang-up in the same folder: the text goes to the state directory, and the user reads
        # where once the shell is back.
        edit_first_note(pane, "XYZ")
        os.kill(pane.pid(), signal.SIGHUP)
        assert pane.exit_status() == 128 + signal.SIGHUP
        screen = "".join(pane.screen().split("\n"))
        assert "de niet bewaarde tekst van %s staat in %s/" % (note, state) in screen, screen
        rescued = [n for n in os.listdir(state) if n.endswith(".herstel")]
        assert len(rescued) == 1 and rescued[0].endswith("%BEGROOT.VBK.herstel"), rescued
        assert read(os.path.join(state, rescued[0])).startswith(b"XYZABC Begroting"), rescued
        assert read(note) == saved
    finally:
        pane.close()

    # The next edit offers the rescued text; Ja takes it and F10 puts it in the note.
    pane = start_as_nobody(notes, home)
    try:
        open_folder(pane, "f")
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        s = pane.wait_for("Herstel?")
        assert "Van BEGROOT.VBK is niet bewaarde tekst gevonden:" in s, s
        pane.keys("j")
        s = pane.wait_for("XYZABC Begroting")
        assert "*" in s.splitlines()[23], s  # shown as changed
        pane.keys("F10")
        pane.wait_for("vindbakbestanden", timeout=10)
        assert read(note).startswith(b"XYZABC Begroting"), read(note)[:40]
        assert os.listdir(state) == [], os.listdir(state)
        assert sorted(os.listdir(folder)) == entries, os.listdir(folder)
    finally:
        pane.close()


@e2e
def links_another_user_planted_in_a_sticky_folder_are_never_followed():
    """In a sticky team folder another user (uid 12345) plants VINDBAK.DAT and a recovery file
    as links to a private file of nobody's: entering, editing and saving write nothing there,
    and "Herstel?" does not offer the link."""
    notes, home = notes_for_nobody()
    folder = os.path.join(notes, "Personeel")
    os.chown(folder, 12345, 12345)  # a team folder: nobody may remove another's entries
    os.chmod(folder, 0o1777)
    private = os.path.join(home, "prive.txt")
    with open(private, "wb") as f:
        f.write(b"geheim\r\n")
    os.chown(private, NOBODY, NOBODY)
    index = os.path.join(folder, "VINDBAK.DAT")
    if os.path.lexists(index):
        os.unlink(index)
    planted = [index] + [os.path.join(folder, n + ".herstel")
                         for n in os.listdir(folder) if n.endswith(".VBK")]
    for link in planted:
        os.symlink(private, link)
        os.lchown(link, 12345, 12345)
    pane = start_as_nobody(notes, home)
    try:
        open_folder(pane, "p", "VINDBAK.DAT is een link: index nu alleen in het geheugen!")
        assert read(private) == b"geheim\r\n", read(private)[:200]
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        s = pane.wait_for("F10 Bewaar")
        assert "Herstel?" not in s and "geheim" not in s, s
        pane.text("ABC ")
        pane.wait_for("ABC ")
        pane.keys("F10")
        pane.wait_for("vindbakbestanden", timeout=10)
        assert read(private) == b"geheim\r\n"
        for link in planted:
            assert os.path.islink(link), link
    finally:
        pane.close()


@e2e
def an_unreadable_note_is_not_edited():
    notes, home = notes_for_nobody()
    note = os.path.join(notes, "Financi\u00ebn", "BEGROOT.VBK")
    before = read(note)
    os.chown(note, 0, 0)
    os.chmod(note, 0o600)
    pane = start_as_nobody(notes, home)
    try:
        open_folder(pane, "f")
        pane.keys("F5")
        pane.wait_for("Wijzig bestandenlijst")
        pane.keys("Enter")
        pane.wait_for("Bestand BEGROOT.VBK is niet te lezen!")
        pane.keys("Enter")  # closes the message
        s = pane.wait_for("vindbakbestanden")
        assert "F10 Bewaar" not in s, s
        pane.keys("F10")  # nothing to save: the editor never ran
        assert read(note) == before
        assert os.stat(note).st_uid == 0
    finally:
        pane.close()


@e2e
def a_note_of_a_shared_group_keeps_its_owner():
    notes, home = notes_for_nobody()
    folder = os.path.join(notes, "Personeel")
    os.chown(folder, 0, SHARED_GROUP)
    os.chmod(folder, 0o2775)
    note = os.path.join(folder, "VERGADER.VBK")
    before = read(note)
    os.chown(note, 0, SHARED_GROUP)
    os.chmod(note, 0o664)
    pane = start_as_nobody(notes, home, groups=[SHARED_GROUP])
    try:
        open_folder(pane, "p")
        edit_first_note(pane, "Genoteerd door een collega. ")
        pane.keys("F10")
        pane.wait_for("vindbakbestanden", timeout=10)
        first = before.split(b"\r\n")[0]
        assert read(note).startswith(b"Genoteerd door een collega. " + first + b"\r\n"), read(note)[:60]
        st = os.stat(note)
        assert (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)) == (0, SHARED_GROUP, 0o664), st
        leftovers = [n for n in os.listdir(folder) if not n.endswith(".VBK") and n != "VINDBAK.DAT"]
        assert leftovers == [], leftovers
    finally:
        pane.close()



def acl_bytes(entries):
    """An access list as system.posix_acl_access holds it: (tag, permissions, id) entries."""
    out = struct.pack("<I", 2)
    for tag, perm, who in entries:
        out += struct.pack("<HHI", tag, perm, who)
    return out


@e2e
def access_lists_are_kept_by_the_owners_save_and_by_the_colleagues():
    """A note of nobody's that an access list lets a colleague (uid 12345) write, and one of
    root's that a list lets nobody write (setfacl -m u:...:rw): nobody saves each with F10, and
    each keeps its owner, its mode and the whole list, so that no colleague is locked out and the
    group gains nothing."""
    # The list's first and second note: F5 offers the one the list stands on.
    for owner, colleague, name, down in ((NOBODY, 12345, "VERGADER.VBK", 0),
                                         (0, NOBODY, "VERLOF.VBK", 1)):
        acl_note_is_kept(owner, colleague, name, down)


def acl_note_is_kept(owner, colleague, name, down):
    notes, home = notes_for_nobody()
    folder = os.path.join(notes, "Personeel")
    note = os.path.join(folder, name)
    everyone = 0xFFFFFFFF
    # owner rw, the colleague rw, group r, mask rw, others nothing
    acl = acl_bytes([(0x01, 6, everyone), (0x02, 6, colleague), (0x04, 4, everyone),
                     (0x10, 6, everyone), (0x20, 0, everyone)])
    os.chown(note, owner, owner)
    os.chmod(note, 0o640)
    try:
        os.setxattr(note, "system.posix_acl_access", acl)
        os.setxattr(note, "user.vindbak.bron", b"map 3")
    except OSError as e:
        raise Skipped("the file system takes no access lists (%s)" % e)
    before = read(note)
    mode = stat.S_IMODE(os.stat(note).st_mode)
    pane = start_as_nobody(notes, home)
    try:
        open_folder(pane, "p")
        pane.keys(*["Down"] * down)
        pane.keys("F5")
        pane.wait_for(name[:-4], timeout=8)
        pane.keys("Enter")
        pane.wait_for("F10 Bewaar")
        pane.text("Bewaard. ")
        pane.wait_for("Bewaard. ")
        pane.keys("F10")
        pane.wait_for("vindbakbestanden", timeout=10)
        assert read(note).startswith(b"Bewaard. " + before.split(b"\r\n")[0]), read(note)[:60]
        st = os.stat(note)
        assert (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)) == (owner, owner, mode), st
        assert os.getxattr(note, "system.posix_acl_access") == acl
        assert os.getxattr(note, "user.vindbak.bron") == b"map 3"
        leftovers = [n for n in os.listdir(folder) if not n.endswith(".VBK") and n != "VINDBAK.DAT"]
        assert leftovers == [], leftovers
    finally:
        pane.close()

if __name__ == "__main__":
    if "--list" not in sys.argv and (os.geteuid() != 0 or not shutil.which("setpriv")):
        print("skipped: running as another user needs root and setpriv")
        sys.exit(77)
    sys.exit(run_tests(TESTS))
