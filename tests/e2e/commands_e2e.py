"""End-to-end: the command line. A line found by `vindbak zoek` opened with `vindbak toon` at the
line it printed shows that line at the top of the viewer; Escape gives the shell its screen back;
and the README's fzf recipe does the same where fzf is installed."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmux_driver import Pane, run_tests, temp_dir  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vindbak")
TESTS = []


def e2e(f):
    TESTS.append(f)
    return f


def notes_home():
    """A notes directory whose long note holds the word far down, behind hidden lines and a line
    longer than the viewer's, so that the file's line and the viewer's differ there."""
    d = temp_dir("vindbak-commands-")
    with open(os.path.join(d, "VINDBAK.CFG"), "wb") as f:
        f.write(b";Dit is een Configuratiebestand bij VINDBAK.EXE (21.12.126)\r\n1\r\nFinanci\x89n\r\n")
    folder = os.path.join(d, "Financi\u00ebn")
    os.makedirs(folder)
    lines = []
    for i in range(1, 81):
        if i in (5, 6, 7):
            lines.append(b";verborgen regel")
        elif i == 10:
            lines.append(b"w" * 300)
        elif i == 41:
            lines.append(b"Hier staat de ~wendlex~ motor van het caf\x82")
        else:
            lines.append(b"regel %d" % i)
    with open(os.path.join(folder, "LANG.VBK"), "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")
    return d


def search(cwd, *words):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    p = subprocess.run([PROGRAM, "zoek"] + list(words), cwd=cwd, env=env, capture_output=True,
                       stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def top_text_row(screen):
    """The first text row of the viewer (the fourth row of the screen), without its frame."""
    return screen.splitlines()[3].strip("\u2551 ")


@e2e
def a_line_found_opens_at_the_top_of_the_viewer():
    d = notes_home()
    before = sorted(os.listdir(d)), sorted(os.listdir(os.path.join(d, "Financi\u00ebn")))
    status, out, err = search(d, "cafe", "motor")
    assert status == 0, (status, err)
    assert out == "Financi\u00ebn/LANG.VBK:41:Hier staat de ~wendlex~ motor van het caf\u00e9\n", out
    path, line, _ = out.split(":", 2)
    pane = Pane(PROGRAM, d, args=("toon", path, "+" + line))
    try:
        screen = pane.wait_for("Lang.vbk", timeout=8)
        assert "Tot een volgende keer" not in screen
        assert top_text_row(screen).startswith("Hier staat de  wendlex  motor van het caf\u00e9"), screen
        pane.keys("Down")
        screen = pane.wait_for("regel 42", timeout=3)
        assert top_text_row(screen) == "regel 42", screen
        pane.keys("Escape")
        assert pane.exit_status() == 0
        screen = pane.wait_gone("Lang.vbk")
        assert "\u2550" not in screen, "the viewer's frame stayed:\n" + screen
        assert "Tot een volgende keer" not in screen, screen
    finally:
        pane.close()
    assert (sorted(os.listdir(d)), sorted(os.listdir(os.path.join(d, "Financi\u00ebn")))) == before


@e2e
def the_readme_fzf_recipe_opens_the_line_picked():
    fzf = shutil.which("fzf")
    if not fzf:
        print("  (fzf is not installed: the recipe is not tried)")
        return
    d = notes_home()
    bindir = temp_dir("vindbak-bin-")
    os.symlink(PROGRAM, os.path.join(bindir, "vindbak"))
    # The README's recipe, which hands toon the whole line, and the one by fields.
    for recipe in ("vindbak zoek motor | fzf --bind 'enter:become(vindbak toon {})'",
                   "vindbak zoek motor | fzf --delimiter : "
                   "--bind 'enter:become(vindbak toon {1} +{2})'"):
        pane = Pane("/bin/sh", d, args=("-c", recipe),
                    env={"PATH": bindir + ":" + os.environ.get("PATH", "/usr/bin:/bin")})
        try:
            pane.wait_for("LANG.VBK:41:", timeout=8)
            pane.keys("Enter")
            screen = pane.wait_for("Lang.vbk", timeout=8)
            assert top_text_row(screen).startswith("Hier staat de  wendlex  motor"), (recipe, screen)
            pane.keys("Escape")
            assert pane.exit_status() == 0, recipe
        finally:
            pane.close()


if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
