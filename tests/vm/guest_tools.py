"""What scenarios do in the guest: start the program under test, watch a
device's events, ask which keys are down and whether a device is taken."""
import os
import shlex
import time


# Where programs that a user other than root runs are copied: the build
# tree may sit under a folder only its owner can enter (a 0700 home).
USER_PROGRAMS = "/run/drev-programs"


class Tools:
    def __init__(self, guest, build_dir):
        self.guest = guest
        self.build = build_dir
        self.input_tool = self.tool("tests", "vm", "drev-vm-input")
        self.program = os.path.join(build_dir, "app", "drev-keyboard")
        self._runs = 0
        self._started = []  # process ids to end after each scenario
        self._copied = set()

    def tool(self, *parts):
        """A program of the build tree as a shell word (the path may hold blanks)."""
        return shlex.quote(os.path.join(self.build, *parts))

    def for_any_user(self, path):
        """A copy of the build tree's program at `path` that every user of
        the guest may run; returns the copy's path."""
        copy = f"{USER_PROGRAMS}/{os.path.basename(path)}"
        if copy not in self._copied:
            self.guest.ok(f"mkdir -p -m 755 {USER_PROGRAMS} && install -m 755 {shlex.quote(path)} {copy}")
            self._copied.add(copy)
        return copy

    # --- the program under test ----------------------------------------------

    def start(self, *arguments, user=None, env=None):
        """Starts drev-keyboard in the background; returns a Run. `env`
        (variable: value) goes on top of the defaults, such as a display."""
        self._runs += 1
        run = Run(self.guest, f"/run/drev-{self._runs}")
        runtime = f"/run/xdg-{user or 'root'}"
        program = self.for_any_user(self.program) if user else self.program
        command = f"DREV_REPORT_TICKS=1 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR={runtime} " + "".join(
            f"{name}={shlex.quote(value)} " for name, value in (env or {}).items()) + shlex.join([program, *arguments])
        if user:
            command = f"setpriv --reuid={user} --regid=nogroup --clear-groups env {command}"
        self.guest.ok(f"mkdir -p -m 700 {runtime}; chown {user or 'root'} {runtime}")
        # The first poll tick is reported (Run.wait_scanning). A shell of its own waits for the program, to keep its exit status;
        # with job control on, so that the program does not start with
        # SIGINT ignored, as a background command of a plain shell would.
        # (wait also returns when the program is stopped: it waits again
        # until the process is gone.)
        self.guest.ok(f"( set -m; {command} > {run.base}.log 2>&1 < /dev/null & p=$!; echo $p > {run.base}.pid;"
                      f" while wait $p; s=$?; [ -e /proc/$p ]; do sleep 0.1; done; echo $s > {run.base}.status )"
                      f" > /dev/null 2>&1 &")
        self.guest.wait_until(f"[ -s {run.base}.pid ]", 10, "the program's process id")
        run.pid = int(self.guest.ok(f"cat {run.base}.pid"))
        self._started.append(run.pid)
        return run

    def run(self, *arguments, user=None, timeout=60):
        """Runs drev-keyboard to its end; returns (status, output)."""
        run = self.start(*arguments, user=user)
        return run.wait_exit(timeout), run.log()

    def background(self, command, log):
        """Starts a helper command in the background; returns its process id."""
        # Its own redirections (a pipe that waits for its other end) come
        # after the log's, so the agent never waits on them.
        pid = int(self.guest.ok(f"( exec {command} ) > {log} 2>&1 < /dev/null & echo $!"))
        self._started.append(pid)
        return pid

    def end_all(self):
        """Ends whatever the last scenario left running (by process id)."""
        if self._started:
            self.guest.sh("kill -KILL " + " ".join(map(str, self._started)) + " 2>/dev/null; sleep 0.2")
        self._started.clear()

    # --- devices ---------------------------------------------------------------

    def watch(self, name):
        """Starts reading the device named `name`; returns a Watch."""
        watch = self.watch_later(name)
        self.guest.wait_until(f"grep -q '^watching' {watch.path}", 30, f"a reader on \"{name}\"")
        return watch

    def watch_later(self, name):
        """A reader that waits for the device named `name` to appear."""
        self._runs += 1
        path = f"/run/watch-{self._runs}.log"
        self._started.append(int(self.guest.ok(
            f"{self.input_tool} watch {shlex.quote(name)} > {path} 2>&1 < /dev/null & echo $!")))
        return Watch(self.guest, path, name)

    def keys_down(self, name):
        return self.guest.ok(f"{self.input_tool} down {shlex.quote(name)}").split()

    def taken(self, name):
        return self.guest.ok(f"{self.input_tool} taken {shlex.quote(name)}").strip() == "taken"

    def wait_taken(self, name, taken=True, timeout=30):
        word = "taken" if taken else "free"
        self.guest.wait_until(f"{self.input_tool} taken {shlex.quote(name)} | grep -qx {word}", timeout,
                              f"\"{name}\" to be {word}")

    def device_node(self, name):
        return self.guest.ok(f"{self.input_tool} find {shlex.quote(name)}").strip()

    def has_device(self, name):
        return f'N: Name="{name}"' in self.guest.ok("cat /proc/bus/input/devices")


class Run:
    """One drev-keyboard process in the guest."""

    def __init__(self, guest, base):
        self.guest, self.base, self.pid = guest, base, None

    def log(self):
        return self.guest.ok(f"cat {self.base}.log")

    def wait_log(self, text, timeout=30):
        self.guest.wait_until(f"grep -qF {shlex.quote(text)} {self.base}.log", timeout,
                              f"the program to say {text!r} (it said: {self.log()!r})")

    def wait_scanning(self):
        """Waits for the first poll tick (DREV_REPORT_TICKS): start-up is over."""
        self.wait_log("drev-keyboard: tick 1 at")

    def running(self):
        return not self.guest.sh(f"[ -e {self.base}.status ]")[0] == 0

    def wait_exit(self, timeout=30):
        """Waits for the end; returns the exit status (128 + N for signal N)."""
        self.guest.wait_until(f"[ -s {self.base}.status ]", timeout,
                              f"the program to end (it said: {self.log()!r})")
        return int(self.guest.ok(f"cat {self.base}.status"))

    def signal(self, name):
        self.guest.ok(f"kill -{name} {self.pid}")

    def stop(self, name="TERM"):
        self.signal(name)
        return self.wait_exit()


class Watch:
    """The key events a reader has seen on one device, as "KEY_X 1" strings."""

    def __init__(self, guest, path, name):
        self.guest, self.path, self.name = guest, path, name
        self.skip = 1  # the "watching" line

    def lines(self):
        return self.guest.ok(f"cat {self.path}").splitlines()[self.skip:]

    def mark(self):
        """From now on, only events after this point count."""
        self.skip += len(self.lines())

    def events(self):
        return [" ".join(line.split()[1:]) if line[0].isdigit() else line for line in self.lines()]

    def timed(self):
        """(seconds, key, value) of each key event."""
        out = []
        for line in self.lines():
            stamp, key, value = line.split()
            out.append((float(stamp), key, int(value)))
        return out

    def wait_count(self, count, timeout=20):
        """Waits until at least `count` events are in; returns them all."""
        self.guest.wait_until(f"[ $(($(wc -l < {self.path}) - {self.skip})) -ge {count} ]", timeout,
                              f"{count} events on \"{self.name}\" (have: {self.events()})")
        return self.events()

    def expect_without_repeats(self, expected, timeout=20, settle=0.3):
        """As expect, with the auto-repeats (value 2) of keys held left out."""
        presses = lambda: [event for event in self.events() if not event.endswith(" 2")]
        deadline = time.monotonic() + timeout
        while len(presses()) < len(expected) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(settle)
        if presses() != expected:
            raise AssertionError(f"on \"{self.name}\": expected {expected}, got {self.events()}")

    def expect(self, expected, timeout=20, settle=0.3):
        """Waits for the events expected, then a little more for any extra."""
        try:
            self.wait_count(len(expected), timeout)
        except AssertionError:
            pass
        time.sleep(settle)
        got = self.events()
        if got != expected:
            raise AssertionError(f"on \"{self.name}\": expected {expected}, got {got}")
