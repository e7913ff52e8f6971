#!/usr/bin/python3
"""The real program ended by a termination signal at each moment of its start, on a virtual X
server of its own, with automatic download on and its port on tq35x-sim's pseudo-terminal: during
the splash's wait, as the main window is being built, as the automatic run starts, the moment its
progress window is mapped, while a log downloads, and between two sequences of the run; and
once more as the splash's wait has ended, just before the program looks for a signal ahead of
building its main window. The program is held still (SIGSTOP) while the moment is recorded and the
signal sent, so that nothing it does between the two counts as done before the signal; the signal
is caught when it goes on. Each moment is tried more than once: the program may be at a different
step each time.

During the splash's wait and at its end the program's error output is a pipe that is full from
the start: the first line the program writes (that the wait has ended) waits until the script
reads the pipe, which it does only after the signal. So the program cannot have looked for the
signal ahead of its main window before it was sent, whenever it was held.

Each time, no thread but the main one can take the signal (every other thread blocks it); the
program ends by itself with status 0; it maps no window (but one whose showing it had announced
before the signal, matched by the title it had when it was mapped), sends the instrument no
request and begins no step of the run (no further sequence, no clear, no power-off) after the
signal; it releases the single-instance lock. Where it had built its main window and read the
settings file (its start log says so) it writes the file back once and closes the port; where it
had not, it has read nothing and leaves the file as it was. Held during the splash's wait or at
its end, it builds no main window at all.

Usage: termination_signals_x11.py <path of tq35x> <path of tq35x-sim>
Exit 77 (skipped) when Xvfb or python3-xlib is missing."""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_session import TIMEOUT, MapWatch, default_termination_signals, Screen, program_environment, require_xvfb, serial_log, start_xvfb, wait_for  # noqa: E402

SPLASH_TITLE = "Trevantis"
# The line the program writes on its error output, with this logging rule, when the splash's wait
# has ended and the main window is about to be built.
START_RULES = "tq35x.start.info=true"
WAIT_ENDED = b"the splash's wait has ended"
# The line the program writes once it has looked for a termination signal and found none ahead
# of building the main window.
MAIN_WINDOW_BUILT = b"the main window is to be built"
# The line the program writes once it has looked for a termination signal and found none ahead
# of reading the settings file: from then on it has read the file and writes it back at its end.
# A program that never wrote it has read nothing.
SETTINGS_READ = b"the settings file is to be read"
# The lines the program writes before its last look at a termination signal ahead of showing a
# window, with the title of that window: once written, that window may still be shown.
TO_BE_SHOWN = {b"the main window is to be shown": "TREVANTIS - Data Logger Management Program",
               b"the progress window is to be shown": "Now Downloading"}
# What fills the pipe of the program's error output before it starts; it never writes this byte.
FILLER = b"\0"
# The moments at which the program is held with its error output full: it cannot have written
# that the splash's wait has ended, so it cannot have looked for a signal ahead of its main window.
BEFORE_THE_FIRST_LOOK = ("splash", "wait end")
# The termination signals, as bits of a thread's signal mask.
TERMINATION_MASK = sum(1 << (number - 1) for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP))

# Automatic download on, with removal; no "Execute Count" yet, which the first write adds.
SETTINGS = (b"IrCOMM Num\t1\r\nCOMM Settings\t57600,E,8,1\r\nTimeout\t3\r\nRetry\t3\r\n"
            b"Auto Load Mode\tFalse\tTrue\tTrue\r\n")

# An interval trend of several blocks, so that a slow instrument keeps the download going a while
# and storing it takes a while.
INSTRUMENT = ("user USER01\nstation ST-A\nserial SN0001\ngas 0 CH4 100 1 %LEL\ngas 1 O2 25.0 0.1 vol%\n"
              "history 1 2024-01-10 10:00:00 0 50\n"
              "interval-trend 1\n  start 2024-03-01 08:00:00\n  every 60\n"
              + "".join("  sample %d 20.9 - -\n" % k for k in range(300)) + "end\n")

# A request the program sent; not the acknowledgement of a block already on its way, which the
# program may send before the event loop delivers the signal.
REQUEST = re.compile(r"^\d\d:\d\d:\d\d W : (?!.*\[(ACK|NAK)\])")
DOWNLOADING = re.compile(r"^\d\d:\d\d:\d\d R : \[STX\]0001DR,R,")  # an interval-trend block came in
# The interval trend's last block ("block n of n"): the program stores the trend and goes on to the
# next sequence.
LAST_BLOCK = re.compile(r"^\d\d:\d\d:\d\d R : \[STX\]0001DR,R,(\d{4}),\1,")
RUN_STARTED = "---Automatic Mode Process Start---"
PROGRESS_TITLE = "Now Downloading"
# The serial-log lines that begin a step of the run: a download sequence, the clear, the power-off.
STEP_STARTS = re.compile(r"Start Sequence---|Started---")


def begun(line):
    """True for the line of a request or of a step's start."""
    return bool(REQUEST.match(line) or STEP_STARTS.search(line))


def last_block_in(log):
    """True once the interval trend's last block has come in: the block that says no more follow."""
    return any(LAST_BLOCK.match(line) for line in log)


def wait_for_now(what, condition, seconds=30):
    """As wait_for, asking every few milliseconds: the moment matters, the program goes on meanwhile."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.002)
    raise AssertionError("timed out waiting for " + what)


def full_pipe():
    """A pipe whose buffer is full, as (read end, write end): each write to it waits until the
    reader has read."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    for size in (65536, 1):  # whole pages, then whatever still fits
        try:
            while True:
                os.write(write_end, FILLER * size)
        except BlockingIOError:
            pass
    os.set_blocking(write_end, True)
    return read_end, write_end


def waiting_call(task):
    """The number and first argument of the system call a thread waits in, or None while it runs
    (or once it has ended)."""
    try:
        with open("/proc/%s/syscall" % task) as call:
            fields = call.read().split()
    except OSError:
        return None
    return (int(fields[0]), int(fields[1], 16)) if len(fields) > 1 and fields[0] != "-1" else None


def write_call_number():
    """The number of the write system call on this machine, as /proc shows a thread waiting in
    it: that of a thread of this script writing to a full pipe."""
    read_end, write_end = full_pipe()
    writer = threading.Thread(target=os.write, args=(write_end, b"x"))
    writer.start()
    task = "self/task/%d" % writer.native_id

    def number_if_writing():
        call = waiting_call(task)
        return call[0] if call and call[1] == write_end else None
    number = wait_for("a thread waiting to write", number_if_writing)
    os.read(read_end, 65536)
    writer.join()
    os.close(read_end)
    os.close(write_end)
    return number


def writing_error_output(pid, write_call):
    """True while the main thread waits writing to its error output."""
    return waiting_call("%d/task/%d" % (pid, pid)) == (write_call, 2)


def hold(pid):
    """Stops the process and returns once it has stopped."""
    os.kill(pid, signal.SIGSTOP)
    while True:
        with open("/proc/%d/stat" % pid) as stat:
            if stat.read().rpartition(")")[2].split()[0] in ("T", "t"):
                return
        time.sleep(0.001)


def threads_that_may_take(pid):
    """The threads other than the main one that do not block the termination signals, as
    (thread id, name): a signal sent to the process while it is stopped may wake on any of them."""
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        if int(task) == pid:
            continue
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                fields = dict(line.split(":", 1) for line in status.read().splitlines() if ":" in line)
        except FileNotFoundError:
            continue  # the thread has ended
        if int(fields["SigBlk"], 16) & TERMINATION_MASK != TERMINATION_MASK:
            found.append((int(task), fields["Name"].strip()))
    return found


def shown(title):
    """A window's title as a fault names it."""
    return repr(title) if title is not None else "(a window gone before its title was read)"


def may_still_map(error_output, mapped_before):
    """The titles of the windows the program had announced before it was held and not yet mapped:
    their map requests may still be on their way to the server."""
    titles = [title for line, title in TO_BE_SHOWN.items() for _ in range(error_output.count(line))]
    for _, title in mapped_before:
        for announced in titles:
            if title.startswith(announced):
                titles.remove(announced)
                break
    return titles


class Start:
    """tq35x-sim and tq35x, started in a fresh program folder with automatic download on."""

    def __init__(self, program, simulator, display_name, folder, slow_download, error_output_full):
        self.home = folder
        with open(os.path.join(self.home, "TQ-35X.ini"), "wb") as settings:
            settings.write(SETTINGS)
        description = os.path.join(self.home, "instrument.txt")
        with open(description, "w") as file:
            file.write(INSTRUMENT)
        options = ["--fault", "slow::DR,R"] if slow_download else []
        self.simulator = subprocess.Popen([simulator, *options, description], stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL)
        port = self.simulator.stdout.readline().decode().strip()
        # A runtime folder of its own, as a session gives it: without one, Qt warns on the error
        # output before the splash, which a full pipe would hold up.
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        # Until the program is to end, the script reads nothing of a pipe that was full.
        self.error_output_unread = error_output_full
        error_pipe, error_end = full_pipe() if error_output_full else os.pipe()
        self.program = subprocess.Popen(
            [program], stdout=subprocess.DEVNULL, stderr=error_end,
            env=program_environment(display_name, self.home, TQ35X_COM1=port, QT_LOGGING_RULES=START_RULES,
                                    XDG_RUNTIME_DIR=runtime))
        os.close(error_end)
        self.error_pipe = error_pipe
        self.error_output = b""

    def _read(self):
        """What the program wrote next on its error output (b"" once it has closed it)."""
        more = os.read(self.error_pipe, 65536)
        self.error_output += more.replace(FILLER, b"")
        return more

    def read_error_output(self, seconds):
        """What the program wrote on its error output within the time given."""
        if select.select([self.error_pipe], [], [], seconds)[0]:
            self._read()
        return self.error_output

    def error_output_so_far(self):
        """All the program has written on its error output by now. With the pipe full from the
        start, the program has written nothing until the script reads it."""
        if self.error_output_unread:
            return self.error_output
        while select.select([self.error_pipe], [], [], 0)[0] and self._read():
            pass
        return self.error_output

    def wait_for_end(self):
        """The program's exit status once it has ended, or None when it does not end in time;
        its error output is read meanwhile, so that no write of it waits, and whole at the end."""
        self.error_output_unread = False
        deadline = time.monotonic() + TIMEOUT
        while self.program.poll() is None:
            if time.monotonic() > deadline:
                return None
            self.read_error_output(0.05)
        self.error_output_so_far()
        return self.program.returncode

    def end(self):
        for process in (self.program, self.simulator):
            if process.poll() is None:
                process.kill()
            process.wait()
        os.close(self.error_pipe)
        self.simulator.stdout.close()


def run_case(program, simulator, display_name, screen, watch, write_call, moment, signal_number):
    """Starts the program, sends the signal at the moment given and returns what went wrong."""
    folder = tempfile.TemporaryDirectory()
    start = Start(program, simulator, display_name, folder.name, slow_download=(moment == "download"),
                  error_output_full=moment in BEFORE_THE_FIRST_LOOK)
    try:
        watch.maps()  # what earlier cases mapped
        mapped_before = []
        if moment == "splash":
            wait_for("the splash", lambda: screen.window_titled(start.program.pid, SPLASH_TITLE))
            time.sleep(1.0)  # inside the wait of two and a half seconds, or else held at its end
        elif moment == "wait end":
            wait_for("the program writing its first line", lambda: writing_error_output(start.program.pid, write_call))
        elif moment == "building":
            # Held before the first look, between it and its line, or while the window is built:
            # where that line comes after the hold, the outside cannot tell the first two apart,
            # and either end is sound. The "wait end" moment holds the program where it can.
            wait_for("the end of the splash's wait", lambda: WAIT_ENDED in start.read_error_output(0.005), 30)
        elif moment == "run start":
            wait_for_now("the start of the automatic run", lambda: RUN_STARTED in " ".join(serial_log(start.home)))
        elif moment == "progress":
            def progress_mapped():
                mapped_before.extend(watch.maps())
                return any(owner == start.program.pid and title == PROGRESS_TITLE for owner, title in mapped_before)
            wait_for_now("the progress window", progress_mapped)
        elif moment == "download":
            wait_for("an interval-trend block", lambda: any(DOWNLOADING.match(line)
                                                            for line in serial_log(start.home)), 30)
        else:
            wait_for_now("the last interval-trend block", lambda: last_block_in(serial_log(start.home)))
        hold(start.program.pid)
        mapped_before.extend(watch.maps())
        sent_before = len(serial_log(start.home))
        written_before = start.error_output_so_far()
        # A window the program had decided to show before it was held may be mapped after: its
        # request to the server may still be on its way. Only those are excused.
        excused_titles = may_still_map(written_before, mapped_before)
        faults = []
        open_threads = threads_that_may_take(start.program.pid)
        if open_threads:
            faults.append("threads that do not block the signal: %s" % open_threads)
        os.kill(start.program.pid, signal_number)
        os.kill(start.program.pid, signal.SIGCONT)

        status = start.wait_for_end()
        if status is None:
            return ["the program did not end by itself"]
        if status != 0:
            faults.append("exit status %d" % status)
        # Once the server has closed the program's connection it has carried out all its requests.
        wait_for("the server to close the program's connection", lambda: not screen.has_client_of(start.program.pid))
        unexcused = []
        for _, title in watch.maps():
            announced = next((excused for excused in excused_titles
                              if title is not None and title.startswith(excused)), None)
            if announced is None:
                unexcused.append(shown(title))
            else:
                excused_titles.remove(announced)
        if unexcused:
            faults.append("windows mapped after the signal: [%s]" % ", ".join(unexcused))
        log = serial_log(start.home)
        # The program writes a request's line once the request is on its way, and a step's line
        # after the step's line in the window: the one it was held in the middle of comes first
        # after the hold, though it began before the signal.
        after = log[sent_before + 1:] if len(log) > sent_before and begun(log[sent_before]) else log[sent_before:]
        sent_after = [line for line in after if REQUEST.match(line)]
        if sent_after:
            faults.append("requests sent after the signal: %s" % sent_after)
        steps_after = [line for line in after if STEP_STARTS.search(line)]
        if steps_after:
            faults.append("steps started after the signal: %s" % steps_after)
        if os.path.exists(os.path.join(start.home, "TQ-35X.lock")):
            faults.append("the lock file is left")
        with open(os.path.join(start.home, "TQ-35X.ini"), "rb") as file:
            settings = file.read()
        # The program ends as it began: one that read the settings file writes it back, one that
        # did not leaves it as it was.
        error_output = start.error_output
        if moment in BEFORE_THE_FIRST_LOOK and MAIN_WINDOW_BUILT in error_output:
            faults.append("the main window was built after the signal")
        first_line = error_output.split(b"\n", 1)[0]
        if moment == "wait end" and WAIT_ENDED not in first_line:
            faults.append("held writing %r, not the end of the splash's wait" % first_line.decode(errors="replace"))
        if SETTINGS_READ not in error_output:
            if settings != SETTINGS:
                faults.append("the settings file was changed though never read")
            if log:
                faults.append("the serial log was started: %s" % log)
        else:
            if b"Execute Count\t1\r\n" not in settings:
                faults.append("the settings file was not written")
            name = signal.Signals(signal_number).name
            if "<<< %s received: the program ends >>>" % name not in " ".join(log):
                faults.append("no note of %s in the serial log" % name)
            if not log or not log[-1].endswith("<<< Port closed; the program ends >>>"):
                faults.append("the port was not closed last: %s" % log[-3:])
        return faults
    finally:
        start.end()
        folder.cleanup()


# The moments of the run are tried more than once: each time the program may be at another step.
CASES = ([("splash", signal.SIGTERM), ("splash", signal.SIGHUP),
          ("wait end", signal.SIGTERM), ("wait end", signal.SIGINT),
          ("building", signal.SIGTERM), ("building", signal.SIGINT)]
         + [("run start", signal.SIGTERM), ("run start", signal.SIGINT),
            ("progress", signal.SIGTERM), ("progress", signal.SIGHUP),
            ("download", signal.SIGTERM), ("download", signal.SIGHUP),
            ("between", signal.SIGTERM), ("between", signal.SIGINT)] * 2)


def main():
    program, simulator = sys.argv[1], sys.argv[2]
    require_xvfb()
    default_termination_signals()
    server, display_name = start_xvfb()
    try:
        screen = Screen(display_name)
        watch = MapWatch(display_name)
        write_call = write_call_number()
        failed = False
        for moment, signal_number in CASES:
            faults = run_case(program, simulator, display_name, screen, watch, write_call, moment, signal_number)
            print("%-9s %-7s %s" % (moment, signal.Signals(signal_number).name, "; ".join(faults) or "ok"))
            failed = failed or bool(faults)
        return 1 if failed else 0
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
