#!/usr/bin/python3
"""The real program, each case on a virtual X server of its own with automatic download on and its
port on tq35x-sim's pseudo-terminal, closed by its close box or its Exit button while an automatic
run waits, and "End ?" answered Yes: at the identity read of an instrument put in, at the
interval-trend request and at the erase, each unanswered, in the power-off's pause and at the
unanswered identity read after it; with "End ?" left up past the whole time-out of the request waiting; and in the
pause before the first quiet look at an instrument that did not answer at first and answers while
"End ?" is up.

Each time the program ends by itself with status 0, as a termination signal ends it: it sends
nothing after the Yes, and while "End ?" is up nothing but the copies of the request waiting; it
starts no run after the close; the serial log ends with the port closed, the settings file is
written once, the single-instance lock released, the database whole, holding the interval trend
whole where it was stored before the close and not at all where not; and the next start in the
same folder shows its main window.

One case more: the settings file replaced by a folder while the program is idle, the window
closed, "End ?" answered Yes and one SIGTERM sent while the end's box says the file cannot be
written. The signal ends the box and the program as it does anywhere: status 0, the signal's line
in the serial log, the port closed last, the lock released.

Usage: exit_while_waiting_x11.py <path of tq35x> <path of tq35x-sim> <artefacts folder>
Exit 77 (skipped) when Xvfb or python3-xlib is missing."""

import os
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_session import TIMEOUT, default_termination_signals, Screen, program_environment, require_xvfb, serial_log, start_xvfb, wait_for  # noqa: E402
from Xlib import X  # noqa: E402  (there once xvfb_session is imported)

SPLASH_TITLE = "Trevantis"
MAIN_TITLE = "[P.No."  # in the main window's title
QUESTION_TITLE = "TREVANTIS"  # "End ?"
WARNING_TITLE = "TREVANTIS - Data Logger Management Program"  # the end's warnings

# Automatic download on, with removal; no "Execute Count" yet, which each write of the file adds one to.
SETTINGS = (b"IrCOMM Num\t1\r\nCOMM Settings\t57600,E,8,1\r\nTimeout\t%d\r\nRetry\t%d\r\n"
            b"Auto Load Mode\tFalse\tTrue\tTrue\r\n")
EXECUTE_COUNT = re.compile(rb"^Execute Count\t(\d+)\r$", re.M)
SERIAL_NO = "SN0001"
SAMPLES = 60  # of the instrument's interval trend
INSTRUMENT = ("user USER01\nstation ST-A\nserial %s\ngas 0 CH4 100 1 %%LEL\ngas 1 O2 25.0 0.1 vol%%\n"
              "interval-trend 1\n  start 2024-03-01 08:00:00\n  every 60\n"
              + "".join("  sample %d 20.9 - -\n" % k for k in range(SAMPLES)) + "end\n") % SERIAL_NO

# A request the program sent, by its head ("DR,R"); not the acknowledgement of a block.
REQUEST = re.compile(r"^\d\d:\d\d:\d\d W : (?!.*\[(ACK|NAK)\])\[STX\]0001(\w\w,\w)")
RUN_STARTED = "---Automatic Mode Process Start---"
LOOKED_AT = "<<< The instrument put in does not answer: it is looked at with identity reads alone"
PORT_CLOSED = "<<< Port closed; the program ends >>>"
SIGTERM_RECEIVED = "<<< SIGTERM received: the program ends >>>"
POWER_OFF_PAUSE = 5  # seconds the program waits after the power-off before it reopens the port


def requests(lines):
    """The heads of the requests among the serial-log lines."""
    return [found.group(2) for found in map(REQUEST.match, lines) if found]


class Moment:
    """Where a run waits, as the serial log shows it."""

    def __init__(self, options, head, after=None, resent=None, in_cradle=False, downloaded=False,
                 held=lambda timeout, retry: 0):
        self.options = options  # the simulator's
        self.head = head  # the request the window is closed after; None: at the line holding `after`
        self.after = after  # the request counts after the first line holding this
        self.resent = resent  # the request whose copies may still go out while "End ?" is up
        # In the cradle from the start, or put in once the main window shows, when the start's
        # identity read of the empty cradle is over.
        self.in_cradle = in_cradle
        self.downloaded = downloaded  # the interval trend is stored by then
        self.held = held  # the seconds "End ?" stays up, given Timeout and Retry

    def came(self, log, copy):
        """True once the serial log shows the moment, the copy given of the request sent."""
        if self.after is not None:
            marks = [index for index, line in enumerate(log) if self.after in line]
            if not marks:
                return False
            log = log[marks[0] + 1:]
        return self.head is None or requests(log).count(self.head) >= copy


MOMENTS = {
    # The first identity read of an instrument put in that stays silent.
    "identity read": Moment(["--fault", "silence"], "IN,R", resent="IN,R"),
    "trend": Moment(["--fault", "silence::DR,R"], "DR,R", resent="DR,R"),
    # Each copy of the erase goes out alone, after an identity read.
    "erase": Moment(["--fault", "silence::XC,E"], "XC,E", downloaded=True),
    # The power-off's pause, once the instrument has acknowledged it.
    "pause": Moment(["--power-on-delay", "-1"], None, after="<<< RO,W, acknowledged >>>", downloaded=True),
    # The identity read at the reopen after the power-off's pause, of an instrument that stays off.
    "reopen": Moment(["--power-on-delay", "-1"], "IN,R", after="RO,W", resent="IN,R", downloaded=True),
    "trend, asked long": Moment(["--fault", "silence::DR,R"], "DR,R", resent="DR,R",
                                held=lambda timeout, retry: (retry + 1) * timeout + 2),
    # In the cradle from the start, silent to the start's identity read: the main window shows as
    # the quiet looks begin, and the instrument answers them.
    "answers later": Moment(["--fault", "silence:%(tries)d:IN,R"], None, after=LOOKED_AT, resent="IN,R",
                            in_cradle=True, held=lambda timeout, retry: 3),
}

# (moment, closed by, Timeout, Retry, the copy of the request the window is closed after). The Yes
# follows "End ?" at once. Where the next copy would fall due within a second, the window is closed
# after the last, so that none falls due before the Yes; at three seconds it is closed after the
# first, and the program must send no other.
CASES = [("identity read", "close box", 3, 3, 1), ("identity read", "Exit", 1, 1, 2),
         ("trend", "Exit", 3, 3, 1), ("trend", "close box", 1, 1, 2),
         ("erase", "close box", 3, 3, 1), ("erase", "Exit", 1, 1, 1),
         ("pause", "close box", 3, 3, 0),
         ("reopen", "Exit", 3, 3, 1), ("reopen", "close box", 1, 1, 2),
         ("trend, asked long", "close box", 1, 1, 1),
         ("answers later", "Exit", 1, 1, 0)]
# The case whose main window and "End ?" are saved as pictures: one before any run shows its
# progress window, which would cover "End ?".
PICTURED = ("identity read", "Exit")


def exit_button_centre(window):
    """The middle of the sixth side button, "Exit", in pixels of the window: the layout places the
    side buttons in twips (15 a pixel) by the client area's size."""
    geometry = window.get_geometry()
    width, height = geometry.width * 15, geometry.height * 15
    column = 0.12 * width
    button_height = (height - 840) / 6
    left = width - column - 120
    top = 180 + 5 * (button_height + 120)
    return int((left + column / 2) / 15), int((top + button_height / 2) / 15)


def drawn(window):
    """True once the window shows anything: until it is drawn its image is black."""
    geometry = window.get_geometry()
    return any(window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF).data)


def lines_on(path):
    """The cradle's lines that are on, as the simulator wrote them."""
    try:
        with open(path) as lines:
            return lines.read().split()
    except FileNotFoundError:
        return []


class Station:
    """tq35x-sim and tq35x in a fresh program folder, the cradle's lines in a file of that folder."""

    def __init__(self, program, simulator, display_name, home, timeout, retry, options):
        self.home = home
        self.timeout, self.retry = timeout, retry
        with open(os.path.join(home, "TQ-35X.ini"), "wb") as settings:
            settings.write(SETTINGS % (timeout, retry))
        description = os.path.join(home, "instrument.txt")
        with open(description, "w") as file:
            file.write(INSTRUMENT)
        self.lines = os.path.join(home, "cradle")
        self.simulator = subprocess.Popen([simulator, "--lines", self.lines, *options, description],
                                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        port = self.simulator.stdout.readline().decode().strip()
        self.program_path = program
        self.environment = program_environment(display_name, home, TQ35X_COM1=port, TQ35X_COM1_LINES=self.lines)
        self.program = None

    def start(self, in_cradle):
        """Starts the program with the instrument in the cradle, or with the cradle empty."""
        wait_for("the cradle's lines", lambda: lines_on(self.lines))
        if not in_cradle:
            self.take_out()
        self.start_program()

    def main_window(self, screen):
        """The program's main window, once shown: the start waits out its identity read of a cradle
        that does not answer (every copy's time-out) before it shows the window."""
        return wait_for("the main window",
                        lambda: screen.window_where(self.program.pid, lambda title: MAIN_TITLE in title),
                        TIMEOUT + self.timeout * (self.retry + 1))

    def take_out(self):
        self.command("lines")
        wait_for("the empty cradle", lambda: not lines_on(self.lines))

    def start_program(self, **changes):
        """Starts the program, its environment changed as given."""
        self.program = subprocess.Popen([self.program_path], env=dict(self.environment, **changes),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def command(self, line):
        """A command to the simulator, which moves the instrument."""
        self.simulator.stdin.write(line.encode() + b"\n")
        self.simulator.stdin.flush()

    def end(self):
        for process in filter(None, (self.program, self.simulator)):
            if process.poll() is None:
                process.kill()
            process.wait()
        self.simulator.stdin.close()
        self.simulator.stdout.close()


def stored_samples(home):
    """What `PRAGMA integrity_check` says of the database, and the samples of the instrument's
    interval trends it holds."""
    database = sqlite3.connect("file:%s?mode=ro" % os.path.join(home, "TQ-35X.mdb"), uri=True)
    try:
        integrity = database.execute("PRAGMA integrity_check").fetchone()[0]
        samples = database.execute("SELECT COUNT(*) FROM Interval_Data JOIN Log_Head ON RelNo = Log_Head.SeqNo "
                                   "WHERE SerialNo = ?", (SERIAL_NO,)).fetchone()[0]
        return integrity, samples
    finally:
        database.close()


def next_start(station, screen):
    """Starts the program again in the same folder, the instrument taken out and the port gone, so
    that the start runs nothing, and returns what went wrong. (The simulator's terminal would not
    do: the start would wait out its identity read of the empty cradle; nor would its name once the
    simulator has ended, which another terminal may have taken.)"""
    station.take_out()
    station.start_program(TQ35X_COM1=os.path.join(station.home, "no-port"))
    program = station.program
    shown = wait_for("a window of the next start", lambda: [title for _, title in screen.windows(program.pid)
                                                            if title != SPLASH_TITLE])
    if not any(MAIN_TITLE in title for title in shown):
        return ["the next start shows %s, not its main window" % shown]
    program.send_signal(signal.SIGTERM)
    try:
        status = program.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        return ["the next start did not end on SIGTERM"]
    return ["the next start ended with status %d" % status] if status else []


def run_case(program, simulator, display_name, screen, report, artefacts, moment, closer, timeout, retry, copy):
    """Closes the main window at the moment given, answers "End ?" Yes and returns what went wrong;
    the seconds from the Yes to the end go to the report."""
    moment = MOMENTS[moment]
    options = [option % {"tries": retry + 1} for option in moment.options]
    folder = tempfile.TemporaryDirectory()
    station = Station(program, simulator, display_name, folder.name, timeout, retry, options)
    try:
        station.start(moment.in_cradle)
        window = station.main_window(screen)
        at_put_in = 0
        if not moment.in_cradle:
            if artefacts:
                wait_for("the main window drawn", lambda: drawn(window))
                screen.save_png(window, os.path.join(artefacts, "exit-while-waiting-main-window.png"))
            at_put_in = len(serial_log(station.home))
            station.command("lines CTS DSR CD")
        # Besides its work, the run waits out the copies' time-outs before the moment, and the
        # power-off's pause before the reopen.
        wait_for("the moment", lambda: moment.came(serial_log(station.home)[at_put_in:], copy),
                 TIMEOUT + copy * timeout + POWER_OFF_PAUSE)
        at_close = len(serial_log(station.home))
        if closer == "Exit":
            screen.click(window, *exit_button_centre(window))
        else:
            screen.close(window)
        question = wait_for('"End ?"', lambda: screen.window_titled(station.program.pid, QUESTION_TITLE))
        if artefacts:
            wait_for('"End ?" drawn', lambda: drawn(question))
            screen.save_png(question, os.path.join(artefacts, "exit-while-waiting-question.png"))
        time.sleep(moment.held(timeout, retry))
        at_yes = len(serial_log(station.home))
        screen.press_enter(question)
        answered = time.monotonic()
        try:
            status = station.program.wait(TIMEOUT)
            report.append("    ended %.2f s after the Yes" % (time.monotonic() - answered))
        except subprocess.TimeoutExpired:
            status = None
            station.program.kill()

        faults = []
        if status is None:
            faults.append("the program did not end within %d s of the Yes" % TIMEOUT)
        elif status:
            faults.append("exit status %d" % status)
        log = serial_log(station.home)
        sent = requests(log[at_yes:])
        if sent:
            faults.append("requests sent after the Yes: %s" % sent)
        sent = [head for head in requests(log[at_close:at_yes]) if head != moment.resent]
        if sent:
            faults.append('requests sent while "End ?" was up: %s' % sent)
        if any(RUN_STARTED in line for line in log[at_close:]):
            faults.append("a run started after the close")
        if status is None:
            return faults
        if not log or not log[-1].endswith(PORT_CLOSED):
            faults.append("the port was not closed last: %s" % log[-3:])
        with open(os.path.join(station.home, "TQ-35X.ini"), "rb") as file:
            count = EXECUTE_COUNT.search(file.read())
        if not count:
            faults.append("the settings file was not written")
        elif count.group(1) != b"1":
            faults.append("the settings file was written %s times" % count.group(1).decode())
        if os.path.exists(os.path.join(station.home, "TQ-35X.lock")):
            faults.append("the lock file is left")
        integrity, samples = stored_samples(station.home)
        if integrity != "ok":
            faults.append("the database is damaged: %s" % integrity)
        if samples != (SAMPLES if moment.downloaded else 0):
            faults.append("%d samples of the interval trend stored" % samples)
        return faults + next_start(station, screen)
    except AssertionError as error:
        return [str(error)]
    finally:
        station.end()
        folder.cleanup()


def signal_at_the_ends_box(program, simulator, display_name, screen, report, artefacts):
    """With the settings file replaced by a folder while the program is idle, closes the main
    window, answers "End ?" Yes and sends one SIGTERM while the end's box says the file cannot be
    written; returns what went wrong, the seconds from the signal to the end to the report."""
    folder = tempfile.TemporaryDirectory()
    # Timeout 1 / Retry 1: the start waits out its identity read of the empty cradle.
    station = Station(program, simulator, display_name, folder.name, 1, 1, [])
    try:
        station.start(in_cradle=False)
        window = station.main_window(screen)
        settings = os.path.join(station.home, "TQ-35X.ini")
        os.remove(settings)
        os.mkdir(settings)  # nothing can replace a folder
        screen.close(window)
        question = wait_for('"End ?"', lambda: screen.window_titled(station.program.pid, QUESTION_TITLE))
        screen.press_enter(question)
        box = wait_for("the box that the settings file cannot be written",
                       lambda: screen.window_titled(station.program.pid, WARNING_TITLE))
        wait_for("the box drawn", lambda: drawn(box))
        screen.save_png(box, os.path.join(artefacts, "exit-then-signal-settings-box.png"))
        station.program.send_signal(signal.SIGTERM)
        signalled = time.monotonic()
        try:
            status = station.program.wait(TIMEOUT)
            report.append("    ended %.2f s after the signal" % (time.monotonic() - signalled))
        except subprocess.TimeoutExpired:
            return ["the program did not end within %d s of the signal" % TIMEOUT]
        faults = ["exit status %d" % status] if status else []
        log = serial_log(station.home)
        if not any("Cannot write %s" % settings in line for line in log):
            faults.append("the serial log does not say the settings file could not be written")
        if not any(line.endswith(SIGTERM_RECEIVED) for line in log):
            faults.append("the serial log does not name the signal")
        if not log or not log[-1].endswith(PORT_CLOSED):
            faults.append("the port was not closed last: %s" % log[-3:])
        if os.path.exists(os.path.join(station.home, "TQ-35X.lock")):
            faults.append("the lock file is left")
        return faults
    except AssertionError as error:
        return [str(error)]
    finally:
        station.end()
        folder.cleanup()


def on_a_server_of_its_own(title, run):
    """A case on an X server of its own, so that cases wait side by side: its report's lines and
    whether it failed. `run` takes the display's name, a Screen on it and the report."""
    report = [title]
    server, display_name = start_xvfb()
    try:
        faults = run(display_name, Screen(display_name), report)
    finally:
        server.kill()
        server.wait()
    report.append("    %s" % ("; ".join(faults) or "ok"))
    return report, bool(faults)


def main():
    program, simulator, artefacts = sys.argv[1], sys.argv[2], sys.argv[3]
    require_xvfb()
    default_termination_signals()
    os.makedirs(artefacts, exist_ok=True)

    def exit_case(case):
        moment, closer, timeout, retry, _ = case
        pictures = artefacts if (moment, closer) == PICTURED else None
        return ("%s, %s, Timeout %d Retry %d" % (moment, closer, timeout, retry),
                lambda display_name, screen, report: run_case(program, simulator, display_name, screen, report,
                                                              pictures, *case))

    jobs = [exit_case(case) for case in CASES]
    jobs.append(("a SIGTERM at the end's box, after Exit",
                 lambda display_name, screen, report: signal_at_the_ends_box(program, simulator, display_name,
                                                                             screen, report, artefacts)))
    # The cases mostly wait for time-outs: a few at once.
    with ThreadPoolExecutor(max_workers=4) as cases:
        results = list(cases.map(lambda job: on_a_server_of_its_own(*job), jobs))
    for report, _ in results:
        print("\n".join(report))
    return 1 if any(failed for _, failed in results) else 0


if __name__ == "__main__":
    sys.exit(main())
