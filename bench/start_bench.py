#!/usr/bin/python3
"""The start of the real program as a person waits for it: tq35x on a virtual X server of its own
(Xvfb), timed from its start to its main window mapped and idle, turn about with a bare Qt window
(bench_bare_window) started and timed the same way on the same server.

A window is mapped when the server reports it (MapNotify on the root window); the process is idle
from the end of its burst of work after that: from the first moment its threads then use less
than a fifth of a processor in every 2 ms sample for 100 ms (the main window's 100 ms timer
costs far less; a text cursor's blink every 600 ms is later work of its own). The splash waits
five ticks of 500 ms by design; the figures say what the start costs beyond that wait.

Usage: start_bench.py <path of tq35x> <path of bench_bare_window> [runs, 9 by default]
Needs Xvfb and python3-xlib (run it with /usr/bin/python3)."""

import glob
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from xvfb_session import Screen, program_environment, require_xvfb, start_xvfb, wait_for  # noqa: E402
from Xlib import X, display as xdisplay, error as xerror  # noqa: E402

SPLASH_WAIT = 2.5  # five ticks of 500 ms
QUIET = 0.1        # seconds of no work that make the process idle
BUSY_SHARE = 0.2   # of one processor, over one sample
SAMPLE = 0.002


def cpu_seconds(pid):
    """The processor time of every thread of the process so far."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as stat:
                total += int(stat.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue  # a thread that ended meanwhile
    return total / 1e9


class StartWatch:
    """Starts a program and notes when its windows are mapped and when it falls idle."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")
        self.name_atom = self.display.intern_atom("_NET_WM_NAME")
        self.utf8 = self.display.intern_atom("UTF8_STRING")

    def _owner_and_title(self, window):
        try:
            owner = window.get_full_property(self.pid_atom, X.AnyPropertyType)
            name = window.get_full_property(self.name_atom, self.utf8)
        except xerror.XError:
            return None, ""
        return (owner.value[0] if owner else None), (name.value.decode("utf-8") if name else "")

    def run(self, command, environment, is_last_window):
        """Seconds from the start to each window's map (title -> seconds) and to idle after the
        window is_last_window(title) picks."""
        while self.display.pending_events():
            self.display.next_event()
        start = time.monotonic()
        process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped = {}
        last_map = None
        last_busy = None
        previous_cpu, previous_time = 0.0, start
        try:
            while True:
                ready, _, _ = select.select([self.display.fileno()], [], [], SAMPLE)
                now = time.monotonic()
                if ready or self.display.pending_events():
                    while self.display.pending_events():
                        event = self.display.next_event()
                        if event.type != X.MapNotify:
                            continue
                        owner, title = self._owner_and_title(event.window)
                        if owner == process.pid:
                            mapped[title] = now - start
                            if is_last_window(title):
                                last_map = now
                cpu = cpu_seconds(process.pid)
                if cpu - previous_cpu > BUSY_SHARE * (now - previous_time):
                    last_busy = now
                previous_cpu, previous_time = cpu, now
                if last_map is not None and now - max(last_map, last_busy or last_map) > QUIET:
                    return mapped, max(last_map, last_busy or last_map) - start
                if now - start > 60 or process.poll() is not None:
                    raise SystemExit("%s did not come to an idle window" % command[0])
        finally:
            process.kill()
            process.wait()


def prepared_folder(program, display_name):
    """A program folder as a person's would be after the first start: the database and the
    settings file the program leaves when closed through its close box."""
    home = tempfile.mkdtemp()
    screen = Screen(display_name)
    app = subprocess.Popen([program], env=program_environment(display_name, home,
                                                              TQ35X_COM1=os.path.join(home, "no-port")))
    try:
        main_window = wait_for("the main window",
                               lambda: screen.window_where(app.pid, lambda title: "[P.No." in title), 30)
        time.sleep(1)
        screen.close(main_window)
        question = wait_for("the question before the end", lambda: screen.window_titled(app.pid, "TREVANTIS"))
        time.sleep(0.5)
        screen.press_enter(question)
        app.wait(timeout=20)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    if not os.path.exists(os.path.join(home, "TQ-35X.ini")):
        raise SystemExit("the first start left no settings file")
    return home


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, bare = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    require_xvfb()
    server, display_name = start_xvfb()
    template = None
    try:
        template = prepared_folder(program, display_name)
        watch = StartWatch(display_name)
        bare_idle, splash_map, main_map, main_idle = [], [], [], []
        for run in range(runs):
            for turn in (run % 2, 1 - run % 2):
                if turn == 0:
                    _, idle = watch.run([bare], program_environment(display_name, template),
                                        lambda title: title == "bare window")
                    bare_idle.append(idle)
                    continue
                home = tempfile.mkdtemp()
                shutil.rmtree(home)
                shutil.copytree(template, home)
                try:
                    mapped, idle = watch.run([program],
                                             program_environment(display_name, home,
                                                                 TQ35X_COM1=os.path.join(home, "no-port")),
                                             lambda title: "[P.No." in title)
                finally:
                    shutil.rmtree(home, ignore_errors=True)
                splash = next(seconds for title, seconds in mapped.items() if title == "Trevantis")
                main = next(seconds for title, seconds in mapped.items() if "[P.No." in title)
                splash_map.append(splash)
                main_map.append(main)
                main_idle.append(idle)

        def ms(values):
            return statistics.median(values) * 1000

        beyond_wait = [idle - SPLASH_WAIT for idle in main_idle]
        after_wait = [idle - splash - SPLASH_WAIT for idle, splash in zip(main_idle, splash_map)]
        print("The start under Xvfb, median of %d starts each, turn about with a bare Qt window:" % runs)
        print("%-52s program %9.1f ms   baseline %9.1f ms   ratio %6.2f"
              % ("start to an idle main window, less the 2.5 s wait", ms(beyond_wait), ms(bare_idle),
                 ms(beyond_wait) / ms(bare_idle)))
        print("%-52s program %9.1f ms" % ("end of the splash's wait to an idle main window", ms(after_wait)))
        print("%-52s program %9.1f ms" % ("start to the splash mapped", ms(splash_map)))
        print("%-52s program %9.1f ms" % ("start to the main window mapped, less the wait",
                                          ms([m - SPLASH_WAIT for m in main_map])))
        return 0
    finally:
        server.terminate()
        server.wait()
        if template:
            shutil.rmtree(template, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
