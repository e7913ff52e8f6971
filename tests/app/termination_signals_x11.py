#!/usr/bin/python3
"""The real program ended by a termination signal at each moment of its start, on a virtual X
server of its own, with automatic download on and its port on tq35x-sim's pseudo-terminal: during
the splash's wait, as the main window is being built, and while a log downloads.

Each time the program ends by itself with status 0; it maps no window and sends the instrument no
request after the signal; it releases the single-instance lock. Where it had read the settings
file it writes it back and closes the port; during the splash's wait it has read nothing and
leaves the file as it was.

Usage: termination_signals_x11.py <path of tq35x> <path of tq35x-sim>
Exit 77 (skipped) when Xvfb or python3-xlib is missing."""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_session import TIMEOUT, Screen, program_environment, require_xvfb, start_xvfb, wait_for  # noqa: E402

SPLASH_TITLE = "Trevantis"
# The line the program writes on its error output, with this logging rule, when the splash's wait
# has ended and the main window is about to be built.
START_RULES = "tq35x.start.info=true"
WAIT_ENDED = b"the splash's wait has ended"

# Automatic download on, with removal; no "Execute Count" yet, which the first write adds.
SETTINGS = (b"IrCOMM Num\t1\r\nCOMM Settings\t57600,E,8,1\r\nTimeout\t3\r\nRetry\t3\r\n"
            b"Auto Load Mode\tFalse\tTrue\tTrue\r\n")

# An interval trend of several blocks, so that a slow instrument keeps the download going a while.
INSTRUMENT = ("user USER01\nstation ST-A\nserial SN0001\ngas 0 CH4 100 1 %LEL\ngas 1 O2 25.0 0.1 vol%\n"
              "history 1 2024-01-10 10:00:00 0 50\n"
              "interval-trend 1\n  start 2024-03-01 08:00:00\n  every 60\n"
              + "".join("  sample %d 20.9 - -\n" % k for k in range(300)) + "end\n")

# A request the program sent; not the acknowledgement of a block already on its way, which the
# program may send before the event loop delivers the signal.
REQUEST = re.compile(r"^\d\d:\d\d:\d\d W : (?!.*\[(ACK|NAK)\])")
DOWNLOADING = re.compile(r"^\d\d:\d\d:\d\d R : \[STX\]0001DR,R,")  # an interval-trend block came in


def serial_log(home):
    try:
        with open(os.path.join(home, "SerialLog.log"), encoding="utf-8", errors="replace", newline="") as log:
            return [line for line in log.read().split("\r\n") if line]
    except FileNotFoundError:
        return []


class Start:
    """tq35x-sim and tq35x, started in a fresh program folder with automatic download on."""

    def __init__(self, program, simulator, display_name, folder, slow_download):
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
        self.program = subprocess.Popen(
            [program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=program_environment(display_name, self.home, TQ35X_COM1=port, QT_LOGGING_RULES=START_RULES))
        self.error_output = b""

    def read_error_output(self, seconds):
        """What the program wrote on its error output within the time given."""
        ready, _, _ = select.select([self.program.stderr], [], [], seconds)
        if ready:
            self.error_output += os.read(self.program.stderr.fileno(), 4096)
        return self.error_output

    def end(self):
        for process in (self.program, self.simulator):
            if process.poll() is None:
                process.kill()
            process.wait()
        self.program.stderr.close()
        self.simulator.stdout.close()


def run_case(program, simulator, display_name, screen, moment, signal_number):
    """Starts the program, sends the signal at the moment given and returns what went wrong."""
    folder = tempfile.TemporaryDirectory()
    start = Start(program, simulator, display_name, folder.name, slow_download=(moment == "download"))
    try:
        screen.maps()  # what earlier cases mapped
        if moment == "splash":
            wait_for("the splash", lambda: screen.window_titled(start.program.pid, SPLASH_TITLE))
            time.sleep(1.0)  # well inside the wait of two and a half seconds
        elif moment == "building":
            wait_for("the end of the splash's wait", lambda: WAIT_ENDED in start.read_error_output(0.005), 30)
        else:
            wait_for("an interval-trend block", lambda: any(DOWNLOADING.match(line)
                                                            for line in serial_log(start.home)), 30)
        screen.maps()
        os.kill(start.program.pid, signal_number)
        sent_before = len(serial_log(start.home))

        faults = []
        try:
            status = start.program.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            return ["the program did not end by itself"]
        if status != 0:
            faults.append("exit status %d" % status)
        mapped = screen.maps()
        if mapped:
            faults.append("windows mapped after the signal: %s" % [title for _, title in mapped])
        log = serial_log(start.home)
        sent_after = [line for line in log[sent_before:] if REQUEST.match(line)]
        if sent_after:
            faults.append("requests sent after the signal: %s" % sent_after)
        if os.path.exists(os.path.join(start.home, "TQ-35X.lock")):
            faults.append("the lock file is left")
        with open(os.path.join(start.home, "TQ-35X.ini"), "rb") as file:
            settings = file.read()
        if moment == "splash":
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


def main():
    program, simulator = sys.argv[1], sys.argv[2]
    require_xvfb()
    server, display_name = start_xvfb()
    try:
        screen = Screen(display_name)
        screen.watch_maps()
        failed = False
        for moment, signal_number in [("splash", signal.SIGTERM), ("splash", signal.SIGHUP),
                                      ("building", signal.SIGTERM), ("building", signal.SIGINT),
                                      ("download", signal.SIGTERM), ("download", signal.SIGHUP)]:
            faults = run_case(program, simulator, display_name, screen, moment, signal_number)
            print("%-8s %-7s %s" % (moment, signal.Signals(signal_number).name, "; ".join(faults) or "ok"))
            failed = failed or bool(faults)
        return 1 if failed else 0
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
