#!/usr/bin/env python3
"""The real program on a virtual X server of its own.

A second start while the first runs shows "already started" and ends when that box is closed,
the first one going on to its main window; a start after the first was killed takes over its
lock. The splash is captured in English and in Japanese into the artefact folder.

Usage: single_instance_x11.py PROGRAM ARTEFACT_FOLDER
Exit 77 (skipped) when Xvfb or python3-xlib is missing.
"""
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

try:
    from Xlib import X, display as xdisplay, error as xerror, protocol
except ImportError:
    print("python3-xlib is not installed")
    sys.exit(77)

SPLASH_TITLE = "Trevantis"
MAIN_TITLE_EN = "TREVANTIS - Data Logger Management Program"
TIMEOUT = 20  # seconds for anything to appear or end


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + TIMEOUT
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


class Screen:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.atom = self.display.intern_atom

    def windows(self, pid):
        """Viewable top-level windows of a process, as (window, title)."""
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                owner = window.get_full_property(self.atom("_NET_WM_PID"), X.AnyPropertyType)
                if not owner or owner.value[0] != pid:
                    continue
                name = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
                title = name.value.decode("utf-8") if name else ""
                found.append((window, title))
            except xerror.XError:
                continue  # gone meanwhile
        return found

    def window_titled(self, pid, title):
        for window, name in self.windows(pid):
            if name == title:
                return window
        return None

    def close(self, window):
        """What a close box does: WM_DELETE_WINDOW."""
        message = protocol.event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def save_png(self, window, path):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        width, height = geometry.width, geometry.height
        image = self.root.get_image(-origin.x, -origin.y, width, height, X.ZPixmap, 0xFFFFFFFF)
        rows = bytearray()
        for y in range(height):
            rows.append(0)
            line = image.data[y * width * 4:(y + 1) * width * 4]
            for x in range(width):
                blue, green, red = line[4 * x], line[4 * x + 1], line[4 * x + 2]
                rows += bytes((red, green, blue))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n")
            png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
            png.write(chunk(b"IDAT", zlib.compress(bytes(rows))))
            png.write(chunk(b"IEND", b""))


def wait_for(what, condition):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def main():
    program, artefacts = sys.argv[1], sys.argv[2]
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed")
        return 77
    os.makedirs(artefacts, exist_ok=True)
    server, display_name = start_xvfb()
    started = []
    try:
        screen = Screen(display_name)
        homes = tempfile.TemporaryDirectory()

        def start(home, language="C.UTF-8", arguments=()):
            env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "QT_"))}
            env.update(DISPLAY=display_name, QT_QPA_PLATFORM="xcb", TQ35X_HOME=home,
                       LANG=language, LC_ALL=language)
            process = subprocess.Popen([program, *arguments], env=env,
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

        # The main window's caption adds the part number to the program's title.
        wait_for("the first start's main window",
                 lambda: any(title.startswith(MAIN_TITLE_EN + " [P.No.") for _, title in screen.windows(first.pid)))
        wait_for("the first splash to close", lambda: screen.window_titled(first.pid, SPLASH_TITLE) is None)
        assert first.poll() is None, "the running instance was affected"

        first.kill()  # dies without releasing its lock
        first.wait(TIMEOUT)
        assert os.path.exists(os.path.join(home, "TQ-35X.lock"))
        after_crash = start(home)
        wait_for("a splash after the crash", lambda: screen.window_titled(after_crash.pid, SPLASH_TITLE))
        after_crash.kill()
        after_crash.wait(TIMEOUT)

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
