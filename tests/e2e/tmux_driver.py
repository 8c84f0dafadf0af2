"""Drives the built program in a real terminal: a private tmux server, keys sent, the pane read."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback


# Time-outs only bound how long a failing check waits; a slow or busy machine (two cores, the
# sanitizer build) needs more of them, so they are scaled.
TIMEOUT_SCALE = float(os.environ.get("VINDBAK_E2E_TIMEOUT_SCALE", "3"))

# A terminal type whose colours cannot be changed: the program then neither asks for the palette
# nor fades it. The cases that are about the palette ask for xterm-256color.
PLAIN_TERM = "tmux-256color"

# The sanitizer's leak check at exit belongs to the unit tests: a program stopped by a signal or a
# lost terminal in the middle of its work still holds what it holds, and the check can hang there.
_asan = os.environ.get("ASAN_OPTIONS")
os.environ["ASAN_OPTIONS"] = (_asan + ":" if _asan else "") + "detect_leaks=0"

# The temporary directories made for the test that runs; run_tests removes them after each test.
_temporary_dirs = []
# The panes of the test that runs that are not closed yet; run_tests closes them after it.
_open_panes = []


def temp_dir(prefix):
    """A fresh directory under the system's temp folder, removed when the test has run."""
    d = tempfile.mkdtemp(prefix=prefix)
    _temporary_dirs.append(d)
    return d


def remove_temp_dirs():
    while _temporary_dirs:
        shutil.rmtree(_temporary_dirs.pop(), ignore_errors=True)


def _alive(pid):
    """Whether process pid runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return not f.read().rsplit(") ", 1)[1].startswith("Z")
    except OSError:
        return False


def _programs_below(pid):
    """The vindbak processes anywhere below process pid."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        try:
            with open("/proc/%d/comm" % p) as f:
                if f.read().strip() == "vindbak":
                    found.append(p)
            with open("/proc/%d/task/%d/children" % (p, p)) as f:
                todo.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return found


def end_programs(pids, what, timeout=5.0):
    """Kills each of pids that still runs and waits until all are gone; fails when one stays."""
    for pid in pids:
        if _alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
    deadline = time.time() + timeout * TIMEOUT_SCALE
    while any(_alive(p) for p in pids):
        if time.time() > deadline:
            raise AssertionError("%s: vindbak %s still runs" % (what, [p for p in pids if _alive(p)]))
        time.sleep(0.02)


class Pane:
    def __init__(self, program, cwd, args=(), width=80, height=25, term=PLAIN_TERM, env=None):
        self.socket = "vindbak-e2e-%d-%d" % (os.getpid(), int(time.time() * 1000) % 100000)
        self.cwd = cwd
        environment = {"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        environment.update(env or {})
        exports = " ".join("%s=%s" % (k, _quote(v)) for k, v in environment.items())
        self.status_file = os.path.join(temp_dir("vindbak-e2e-"), "status")
        command = "cd %s && env %s %s %s; echo $? > %s; sleep 30" % (
            _quote(cwd), exports, _quote(program), " ".join(_quote(a) for a in args),
            _quote(self.status_file))
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                   "-s", "e2e", command)
        self._tmux("set-option", "-g", "escape-time", "0")
        self._tmux("set-option", "-g", "status", "off")
        self._programs = set()  # every vindbak process seen below the pane
        self._closed = False
        _open_panes.append(self)

    def _tmux(self, *args):
        env = dict(os.environ)
        env.setdefault("TERM", "xterm-256color")  # CI runs without a terminal of its own
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=False,
                              capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL).stdout

    def keys(self, *keys):
        """Sends tmux key names (Enter, Escape, Down, F7, C-y) or literal text with literal=True."""
        for k in keys:
            self._tmux("send-keys", "-t", "e2e", k)
            time.sleep(0.05)

    def text(self, s):
        self._tmux("send-keys", "-t", "e2e", "-l", s)
        time.sleep(0.05)

    def click(self, x, y, button=0):
        """A click (press and release) of a mouse button (0 left, 2 right) on the cell x, y,
        counted from 0 at the top left, as the terminal reports it in SGR mode."""
        report = "\x1b[<%d;%d;%d" % (button, x + 1, y + 1)
        self.text(report + "M" + report + "m")

    def paste(self, text, raw=False):
        """Pastes text as a terminal does: between bracketed-paste markers when the program asked
        for them. tmux turns line feeds into carriage returns unless raw."""
        self._tmux("set-buffer", "-b", "e2e-paste", "--", text)
        self._tmux("paste-buffer", "-p", "-d", "-b", "e2e-paste", "-t", "e2e", *(["-r"] if raw else []))
        time.sleep(0.05)

    def screen(self):
        self._note_programs()
        return self._tmux("capture-pane", "-p", "-t", "e2e")

    def _note_programs(self):
        out = self._tmux("list-panes", "-t", "e2e", "-F", "#{pane_pid}").strip()
        if out:
            self._programs.update(_programs_below(int(out.splitlines()[0])))

    def screen_with_colours(self):
        return self._tmux("capture-pane", "-p", "-e", "-t", "e2e")

    def wait_until(self, shown, what, timeout=5.0):
        """Waits until shown(screen) holds for what the pane shows; that screen, or a failure that
        says what was awaited and what the pane showed."""
        deadline = time.time() + timeout * TIMEOUT_SCALE
        while time.time() < deadline:
            s = self.screen()
            if shown(s):
                return s
            time.sleep(0.05)
        raise AssertionError("%s: not within %.1fs; screen:\n%s" % (what, timeout, self.screen()))

    def wait_for(self, text, timeout=5.0):
        return self.wait_until(lambda s: text in s, "did not see %r" % text, timeout)

    def wait_rows(self, rows, timeout=5.0):
        """Waits until the pane shows rows rows (a resize has reached it)."""
        return self.wait_until(lambda s: s.count("\n") == rows, "%d rows" % rows, timeout)

    def wait_cropped(self, whole, width, height, timeout=5.0):
        """Waits until the pane, made width x height, shows the top left of the screen whole."""
        wanted = [line[:width].rstrip() for line in whole.split("\n")[:height]]
        return self.wait_until(
            lambda s: [line.rstrip() for line in s.split("\n")[:height]] == wanted,
            "the top left of the screen:\n%s\n" % "\n".join(wanted), timeout)

    def wait_screen(self, whole, timeout=5.0):
        """Waits until the pane shows exactly the screen whole."""
        return self.wait_until(lambda s: s == whole, "the screen again:\n%s\n" % whole, timeout)

    def wait_gone(self, text, timeout=5.0):
        return self.wait_until(lambda s: text not in s, "still see %r" % text, timeout)

    def exit_status(self, timeout=5.0):
        deadline = time.time() + timeout * TIMEOUT_SCALE
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise AssertionError("program did not end; screen:\n%s" % self.screen())

    def pid(self):
        out = self._tmux("list-panes", "-t", "e2e", "-F", "#{pane_pid}").strip()
        shell = int(out.splitlines()[0])
        children = subprocess.run(["pgrep", "-P", str(shell)], capture_output=True, text=True).stdout.split()
        for c in children:
            with open("/proc/%s/comm" % c) as f:
                if f.read().strip() == "vindbak":
                    return int(c)
        raise AssertionError("no vindbak process under the pane")

    def tty(self):
        """The pane's terminal device, as another program writing to the terminal sees it."""
        return self._tmux("display-message", "-p", "-t", "e2e", "#{pane_tty}").strip()

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    def close(self):
        """Ends every program the pane ran (by its process id: a program still at work would
        otherwise take the lost terminal as a hang-up and run its way out), then the pane, and
        checks that they are gone."""
        if self._closed:
            return
        self._closed = True
        _open_panes.remove(self)
        try:
            self._note_programs()
            end_programs(list(self._programs), "after the pane")
        finally:
            self._tmux("kill-server")


def _quote(s):
    return "'" + str(s).replace("'", "'\\''") + "'"


def sample_notes(root):
    """A fresh copy of the sample notes."""
    d = temp_dir("vindbak-notes-")
    shutil.copytree(os.path.join(root, "examples", "notes"), d, dirs_exist_ok=True)
    return d


class Skipped(Exception):
    """Raised by a test that this machine cannot run (a file system without access lists)."""


def run_tests(tests):
    """Runs every test, or those named after the program's path on the command line (--list: their
    names, one a line); reports each, and ends with the line "N passed, N failed"; the exit status
    for the script. VINDBAK_E2E_ONLY runs only the tests whose name holds it."""
    if "--list" in sys.argv[1:]:
        for t in tests:
            print(t.__name__)
        return 0
    names = [t.__name__ for t in tests]
    assert len(set(names)) == len(names), "two tests of one name"
    chosen = sys.argv[2:]
    unknown = [n for n in chosen if n not in names]
    if unknown:
        print("no such test: %s" % " ".join(unknown))
        return 2
    only = os.environ.get("VINDBAK_E2E_ONLY")
    passed = failed = skipped = 0
    for t in tests:
        if chosen and t.__name__ not in chosen:
            continue
        if only and only not in t.__name__:
            continue
        started = time.time()
        try:
            try:
                t()
            finally:
                while _open_panes:
                    _open_panes[-1].close()
            passed += 1
            print("ok     %s (%.1fs)" % (t.__name__, time.time() - started), flush=True)
        except Skipped as why:
            skipped += 1
            print("skip   %s: %s" % (t.__name__, why), flush=True)
        except Exception:  # noqa: BLE001 - report every failure and go on
            failed += 1
            print("FAILED %s" % t.__name__, flush=True)
            traceback.print_exc()
        finally:
            remove_temp_dirs()
    print("%d passed, %d failed" % (passed, failed) + (", %d skipped" % skipped if skipped else ""))
    # Only skips: the status ctest takes for a skipped test.
    return 1 if failed else 77 if skipped and not passed else 0
