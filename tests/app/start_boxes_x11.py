#!/usr/bin/python3
"""The real program on a virtual X server of its own, ended by a termination signal while a box of
its start waits for its answer.

At every box the program ends by itself with status 0, the box closes, no window is mapped after
the signal and the single-instance lock is released. The box "The file ... is not a database this
program can read" comes before the settings file is read: the file is left byte for byte and no
serial log is begun. The box "The stored delete password could not be read ..." comes after: the
program ends as its Exit does, so the file is written back with the values it read, and the serial
log notes the signal and ends with the port closed. The box of a second start ("It has already
started."): that start ends (status 1, a refused start) and the first one runs on.

Usage: start_boxes_x11.py <path of tq35x>
Exit 77 (skipped) when Xvfb or python3-xlib is missing."""

import os
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_session import TIMEOUT, MapWatch, default_termination_signals, Screen, program_environment, require_xvfb, serial_log, start_xvfb, wait_for  # noqa: E402

# The title of the start's boxes; the main window's title begins with it.
BOX_TITLE = "TREVANTIS - Data Logger Management Program"
MAIN_TITLE = BOX_TITLE + " [P.No."
# A user's values, each other than its start value.
USER_VALUES = (b"IrCOMM Num\t4\r\nCOMM Settings\t19200,E,8,1\r\nCalUnitOnWait\t77\r\nTrend Search\t-33\t33\r\n"
               b"Gas Inst\t1\t'NH3'\tTRUE\tTrue\t1\t'ppm'\t25\t50\t1\t100\t50\t50\t255\r\n")
SETTINGS = USER_VALUES + b"TQ-35X\tOldForm\r\n"
# The same values with a stored delete password the program cannot read: a box says so.
SETTINGS_WITH_DAMAGED_PASSWORD = USER_VALUES + b"TQ-35X\t$PBKDF2-SHA256$100000$damaged\r\n"


def start(program, display_name, home):
    # No serial port: the start goes no further than its boxes.
    return subprocess.Popen([program], env=program_environment(display_name, home, TQ35X_COM1="/nonexistent"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_box_case(program, display_name, screen, watch, box, signal_number):
    """Sends the signal while the start's box named ("database" or "password") waits; returns what
    went wrong."""
    folder = tempfile.TemporaryDirectory()
    home = folder.name
    settings_read = box == "password"
    written = SETTINGS_WITH_DAMAGED_PASSWORD if settings_read else SETTINGS
    with open(os.path.join(home, "TQ-35X.ini"), "wb") as settings:
        settings.write(written)
    if box == "database":
        with open(os.path.join(home, "TQ-35X.mdb"), "wb") as database:
            database.write(b"Standard Jet DB")
    process = start(program, display_name, home)
    try:
        wait_for("the %s box" % box, lambda: screen.window_titled(process.pid, BOX_TITLE))
        watch.maps()  # what was mapped before the signal
        os.kill(process.pid, signal_number)
        try:
            status = process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            return ["the program did not end by itself"]
        faults = []
        if status != 0:
            faults.append("exit status %d" % status)
        # Once the server has closed the program's last connection it has carried out every
        # request the program sent, so no map of it can still come.
        wait_for("the program's connections to close", lambda: not screen.has_client_of(process.pid))
        mapped = watch.maps()
        if mapped:
            faults.append("windows mapped after the signal: %s" % mapped)
        with open(os.path.join(home, "TQ-35X.ini"), "rb") as settings:
            settings = settings.read()
        log = serial_log(home)
        if settings_read:
            # Written back whole: the run counted, every value read kept.
            lost = [line for line in [b"Execute Count\t1"] + USER_VALUES.split(b"\r\n")[:-1]
                    if line + b"\r\n" not in settings]
            if lost:
                faults.append("the settings file was not written back with %s" % lost)
            name = signal.Signals(signal_number).name
            if "<<< %s received: the program ends >>>" % name not in " ".join(log):
                faults.append("no note of %s in the serial log" % name)
            if not log or not log[-1].endswith("<<< Port closed; the program ends >>>"):
                faults.append("the port was not closed last: %s" % log[-3:])
        elif settings != written:
            faults.append("the settings file was changed though never read")
        # No lock left; a serial log only from a start that read the settings file.
        left = sorted(set(os.listdir(home)) - {"TQ-35X.ini", "TQ-35X.mdb"} - ({"SerialLog.log"} if settings_read else set()))
        if left:
            faults.append("files made or left: %s" % left)
        return faults
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
        folder.cleanup()


def second_start_case(program, display_name, screen):
    """Returns what went wrong."""
    folder = tempfile.TemporaryDirectory()
    first = start(program, display_name, folder.name)
    second = None
    try:
        wait_for("the first start's main window", lambda: screen.window_titled(first.pid, MAIN_TITLE, prefix=True))
        second = start(program, display_name, folder.name)
        wait_for("the second start's box", lambda: screen.window_titled(second.pid, BOX_TITLE))
        os.kill(second.pid, signal.SIGTERM)
        try:
            status = second.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            return ["the second start did not end by itself"]
        faults = []
        if status != 1:
            faults.append("the second start's exit status %d" % status)
        if first.poll() is not None:
            faults.append("the first start ended")
        return faults
    finally:
        for process in (first, second):
            if process is not None:
                if process.poll() is None:
                    process.kill()
                process.wait()
        folder.cleanup()


def main():
    program = sys.argv[1]
    require_xvfb()
    default_termination_signals()
    server, display_name = start_xvfb()
    try:
        screen = Screen(display_name)
        watch = MapWatch(display_name)
        failed = False
        cases = [("%s box %s" % (box, signal.Signals(number).name),
                  lambda box=box, number=number: start_box_case(program, display_name, screen, watch, box, number))
                 for box, number in [("database", signal.SIGTERM), ("database", signal.SIGHUP),
                                     ("password", signal.SIGTERM), ("password", signal.SIGINT)]]
        cases.append(("second start SIGTERM", lambda: second_start_case(program, display_name, screen)))
        for name, case in cases:
            faults = case()
            print("%-20s %s" % (name, "; ".join(faults) or "ok"))
            failed = failed or bool(faults)
        return 1 if failed else 0
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
