#!/usr/bin/python3
"""The start of the real program as a person waits for it: tq35x on a virtual X server of its own
(Xvfb), timed from its start to its main window mapped and idle, turn about with a bare Qt window
(bench_bare_window) started and timed the same way on the same server.

A window is mapped when the server reports it (MapNotify on the root window); the process is idle
from the end of its burst of work after that: from the first moment its threads then use less
than a fifth of a processor in every 2 ms sample for 100 ms (the main window's 100 ms timer
costs far less; a text cursor's blink every 600 ms is later work of its own). The splash waits
five ticks of 500 ms by design; the end of that wait is taken from the program itself, the line
it writes on its error output when the wait is over (logging category "tq35x.start"), so the
figures say what the start costs before and after the wait:
- start to an idle main window less the splash's time on screen before its wait ended (start to
  the splash mapped, plus the end of the wait to an idle main window), against the bare window's
  start to idle;
- the end of the splash's wait to an idle main window, and to the main window mapped;
- start to the splash mapped;
- the splash mapped to the end of its wait: the wait as a person sees it, 2.5 s and the time the
  splash takes from its map to starting its ticks.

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

# What the program writes on its error output, with this logging rule, when the splash's wait ends.
START_RULES = "tq35x.start.info=true"
WAIT_ENDED = b"the splash's wait has ended"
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
    """Starts a program and notes when its windows are mapped, when it writes a marker line on its
    error output and when it falls idle."""

    def __init__(self, display_name):
        self.screen = Screen(display_name)
        self.screen.watch_maps()

    def run(self, command, environment, is_last_window, marker=None):
        """Seconds from the start to each window's map (title -> seconds), to the marker's line
        (None without a marker) and to idle after the window is_last_window(title) picks."""
        self.screen.maps()  # what earlier starts mapped
        start = time.monotonic()
        process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE if marker else subprocess.DEVNULL)
        x_events = self.screen.display.fileno()
        watched = [x_events] + ([process.stderr] if marker else [])
        error_output = b""
        mapped = {}
        marked = None
        last_map = None
        last_busy = None
        previous_cpu, previous_time = 0.0, start
        try:
            while True:
                ready, _, _ = select.select(watched, [], [], SAMPLE)
                now = time.monotonic()
                if process.stderr in ready:
                    error_output += os.read(process.stderr.fileno(), 4096)
                    if marked is None and marker in error_output:
                        marked = now - start
                if x_events in ready or self.screen.display.pending_events():
                    for owner, title in self.screen.maps():
                        if owner == process.pid:
                            mapped[title] = now - start
                            if is_last_window(title):
                                last_map = now
                cpu = cpu_seconds(process.pid)
                if cpu - previous_cpu > BUSY_SHARE * (now - previous_time):
                    last_busy = now
                previous_cpu, previous_time = cpu, now
                if last_map is not None and now - max(last_map, last_busy or last_map) > QUIET:
                    return mapped, marked, max(last_map, last_busy or last_map) - start
                if now - start > 60 or process.poll() is not None:
                    raise SystemExit("%s did not come to an idle window" % command[0])
        finally:
            process.kill()
            process.wait()
            if process.stderr:
                process.stderr.close()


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
        bare_idle, splash_map, wait_end, main_map, main_idle = [], [], [], [], []
        for run in range(runs):
            for turn in (run % 2, 1 - run % 2):
                if turn == 0:
                    _, _, idle = watch.run([bare], program_environment(display_name, template),
                                           lambda title: title == "bare window")
                    bare_idle.append(idle)
                    continue
                home = tempfile.mkdtemp()
                shutil.rmtree(home)
                shutil.copytree(template, home)
                try:
                    mapped, marked, idle = watch.run(
                        [program],
                        program_environment(display_name, home, TQ35X_COM1=os.path.join(home, "no-port"),
                                            QT_LOGGING_RULES=START_RULES),
                        lambda title: "[P.No." in title, WAIT_ENDED)
                finally:
                    shutil.rmtree(home, ignore_errors=True)
                if marked is None:
                    raise SystemExit("tq35x wrote no line at the end of the splash's wait")
                splash_map.append(next(seconds for title, seconds in mapped.items() if title == "Trevantis"))
                wait_end.append(marked)
                main_map.append(next(seconds for title, seconds in mapped.items() if "[P.No." in title))
                main_idle.append(idle)

        def ms(values):
            return statistics.median(values) * 1000

        beyond_wait = [splash + idle - end for splash, end, idle in zip(splash_map, wait_end, main_idle)]
        print("The start under Xvfb, median of %d starts each, turn about with a bare Qt window:" % runs)
        print("%-58s program %9.1f ms   baseline %9.1f ms   ratio %6.2f"
              % ("start to an idle main window, less splash map to wait end", ms(beyond_wait), ms(bare_idle),
                 ms(beyond_wait) / ms(bare_idle)))
        print("%-58s program %9.1f ms" % ("end of the splash's wait to an idle main window",
                                          ms([idle - end for end, idle in zip(wait_end, main_idle)])))
        print("%-58s program %9.1f ms" % ("end of the splash's wait to the main window mapped",
                                          ms([main - end for end, main in zip(wait_end, main_map)])))
        print("%-58s program %9.1f ms" % ("start to the splash mapped", ms(splash_map)))
        print("%-58s program %9.1f ms" % ("the splash mapped to the end of its wait",
                                          ms([end - splash for splash, end in zip(splash_map, wait_end)])))
        return 0
    finally:
        server.terminate()
        server.wait()
        if template:
            shutil.rmtree(template, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
