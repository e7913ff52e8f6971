#!/usr/bin/env python3
"""The real program on a virtual X server of its own.

A second start while the first runs shows "already started" and ends when that box is closed,
the first one going on to its main window; a start after the first was killed takes over its
lock, and so does a start that finds the lock file empty, as a power cut leaves it, from before
the machine came up again. The splash is captured in English and in Japanese into the artefact
folder.

Usage: single_instance_x11.py PROGRAM ARTEFACT_FOLDER
Exit 77 (skipped) when Xvfb or python3-xlib is missing.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_session import TIMEOUT, Screen, program_environment, require_xvfb, start_xvfb, wait_for  # noqa: E402

SPLASH_TITLE = "Trevantis"
MAIN_TITLE_EN = "TREVANTIS - Data Logger Management Program"


def main():
    program, artefacts = sys.argv[1], sys.argv[2]
    require_xvfb()
    os.makedirs(artefacts, exist_ok=True)
    server, display_name = start_xvfb()
    started = []
    try:
        screen = Screen(display_name)
        homes = tempfile.TemporaryDirectory()

        def start(home, language="C.UTF-8", arguments=()):
            process = subprocess.Popen([program, *arguments], env=program_environment(display_name, home, language),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started.append(process)
            return process

        home = os.path.join(homes.name, "en")
        os.mkdir(home)
        first = start(home)
        splash = wait_for("the first splash", lambda: screen.window_titled(first.pid, SPLASH_TITLE))
        time.sleep(0.5)  # let it paint
        screen.save_png(splash, os.path.join(artefacts, "splash-x11-en.png"))

        second = start(home)
        box = wait_for("the second start's box", lambda: screen.window_titled(second.pid, MAIN_TITLE_EN))
        assert second.poll() is None, "the second start ended before its box was closed"
        assert screen.window_titled(second.pid, SPLASH_TITLE) is None, "the second start showed a splash"
        screen.close(box)
        assert second.wait(TIMEOUT) == 1, "the refused start should end with status 1"

        wait_for("the first start's main window",
                 lambda: screen.window_titled(first.pid, MAIN_TITLE_EN + " [P.No.", prefix=True))
        wait_for("the first splash to close", lambda: screen.window_titled(first.pid, SPLASH_TITLE) is None)
        assert first.poll() is None, "the running instance was affected"

        first.kill()  # dies without releasing its lock
        first.wait(TIMEOUT)
        assert os.path.exists(os.path.join(home, "TQ-35X.lock"))
        after_crash = start(home)
        wait_for("a splash after the crash", lambda: screen.window_titled(after_crash.pid, SPLASH_TITLE))
        after_crash.kill()
        after_crash.wait(TIMEOUT)

        # A power cut soon after a start leaves the lock file empty, from before the machine came
        # up again: the next start takes it over.
        lock = os.path.join(home, "TQ-35X.lock")
        open(lock, "wb").close()
        before_the_cut = time.time() - 60
        os.utime(lock, (before_the_cut, before_the_cut))
        after_power_cut = start(home)
        wait_for("a splash after the power cut", lambda: screen.window_titled(after_power_cut.pid, SPLASH_TITLE))
        after_power_cut.kill()
        after_power_cut.wait(TIMEOUT)

        japanese_home = os.path.join(homes.name, "ja")
        os.mkdir(japanese_home)
        japanese = start(japanese_home, "ja_JP.UTF-8", ["-r"])
        splash = wait_for("the Japanese splash", lambda: screen.window_titled(japanese.pid, SPLASH_TITLE))
        time.sleep(0.5)
        screen.save_png(splash, os.path.join(artefacts, "splash-x11-ja-r.png"))
        main_title_ja = None

        def japanese_main_window():
            for window, title in screen.windows(japanese.pid):
                if title != SPLASH_TITLE:
                    return title
            return None
        main_title_ja = wait_for("the Japanese main window", japanese_main_window)
        assert main_title_ja != MAIN_TITLE_EN, "the Japanese start shows the English title"
        print("ok")
        return 0
    finally:
        for process in started:
            if process.poll() is None:
                process.kill()
                process.wait()
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
