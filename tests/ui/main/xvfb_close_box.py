#!/usr/bin/python3
"""Starts the real program under an Xvfb of its own in a fresh program folder, takes a picture of
its main window, closes it through the close box as a window manager would (WM_DELETE_WINDOW),
answers "End ?" with Enter and checks that the settings file it leaves holds every key.

Usage: xvfb_close_box.py <path of tq35x> <artefacts folder> [language, e.g. ja_JP.UTF-8]
Exit 77 (skipped) when Xvfb or python3-xlib is missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xvfb_session import Screen, program_environment, require_xvfb, start_xvfb, wait_for  # noqa: E402

# Every key the settings writer always writes ("LIMITDAYS" only when a limit is set).
KEYS = ["Execute Count", "Serial Log File", "Factory Record Suffix", "IrCOMM Num", "COMM Settings",
        "Timeout", "Retry", "Delay", "Auto Load Mode", "Font", "Graph Color", "Gas Inst", "DefaultValue1",
        "DefaultValue2", "Calib. Range", "Conv Param", "ChgGas", "CalUnitOnWait", "CalSpanOnWait",
        "CalSpanOffWait", "Prt Width", "Trend Search", "Completely View", "TQ-35X", "Data Select",
        "Size Values"]


def main():
    program, artefacts = sys.argv[1], sys.argv[2]
    language = sys.argv[3] if len(sys.argv) > 3 else "C.UTF-8"
    require_xvfb()
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp()
    server, display_name = start_xvfb()
    app = None
    try:
        environment = program_environment(display_name, home, language,
                                          TQ35X_COM1=os.path.join(home, "no-port"))
        screen = Screen(display_name)
        app = subprocess.Popen([program], env=environment)
        # The splash comes first; the main window follows it.
        main_window = wait_for("the main window",
                               lambda: screen.window_where(app.pid, lambda title: "[P.No." in title), 30)
        time.sleep(1)
        screen.save_png(main_window, os.path.join(artefacts, "tq35x-xvfb-%s.png" % language.split(".")[0]))

        # The close box: WM_DELETE_WINDOW as a window manager sends it.
        screen.close(main_window)
        question = wait_for("the question before the end", lambda: screen.window_titled(app.pid, "TREVANTIS"))
        time.sleep(0.5)
        screen.press_enter(question)
        app.wait(timeout=20)

        with open(os.path.join(home, "TQ-35X.ini"), encoding="utf-8") as settings:
            written = {line.split("\t")[0] for line in settings.read().splitlines() if line and line[0] != ";"}
        missing = [key for key in KEYS if key not in written]
        print("exit code", app.returncode, "; keys missing:", missing or "none")
        return 1 if missing or app.returncode != 0 else 0
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
