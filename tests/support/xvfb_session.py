"""The real program on a virtual X server of the test's own (Xvfb): the server, the program's
environment on it, and what a user or window manager does there: find a process's windows by
title, close one through its close box, press Enter, take a picture of a window.

Importing this ends the script with 77 (skipped) when python3-xlib is missing; require_xvfb()
does the same when Xvfb is."""
import os
import select
import shutil
import struct
import subprocess
import sys
import time
import zlib

try:
    from Xlib import X, XK, display as xdisplay, error as xerror, protocol
    from Xlib.ext import xtest
except ImportError:
    print("python3-xlib is not installed")
    sys.exit(77)

SKIPPED = 77
TIMEOUT = 20  # seconds for anything to appear or end


def require_xvfb():
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed")
        sys.exit(SKIPPED)


def start_xvfb():
    """An X server on a free display, and the display's name as the server reports it."""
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


def program_environment(display_name, home, language="C.UTF-8", **more):
    """The environment of a program started on the display in the program folder given, in the
    language given: none of the caller's locale or Qt settings."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "QT_"))}
    environment.update(DISPLAY=display_name, QT_QPA_PLATFORM="xcb", TQ35X_HOME=home,
                       LANG=language, LC_ALL=language, **more)
    return environment


def wait_for(what, condition, seconds=TIMEOUT):
    """The condition's first true value, asked until the time is up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


class Screen:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.atom = self.display.intern_atom

    def owner_and_title(self, window):
        """The process id (None when unknown) and the title of a top-level window."""
        owner = window.get_full_property(self.atom("_NET_WM_PID"), X.AnyPropertyType)
        name = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        return (owner.value[0] if owner else None), (name.value.decode("utf-8") if name else "")

    def windows(self, pid):
        """Viewable top-level windows of a process, as (window, title)."""
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                owner, title = self.owner_and_title(window)
                if owner == pid:
                    found.append((window, title))
            except xerror.XError:
                continue  # gone meanwhile
        return found

    def watch_maps(self):
        """From now on the server reports every top-level window mapped (no window manager runs
        to take the maps over); maps() reads the reports."""
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def maps(self):
        """The windows mapped since the last call, as (process id, title), oldest first: what
        the server has reported by now, after a round trip that brings in every earlier report."""
        self.display.sync()
        mapped = []
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type != X.MapNotify:
                continue
            try:
                mapped.append(self.owner_and_title(event.window))
            except xerror.XError:
                mapped.append((None, ""))  # mapped and gone meanwhile
        return mapped

    def window_where(self, pid, matches):
        """The process's first window whose title matches, or None."""
        for window, title in self.windows(pid):
            if matches(title):
                return window
        return None

    def window_titled(self, pid, title, prefix=False):
        return self.window_where(pid, lambda name: name == title or (prefix and name.startswith(title)))

    def close(self, window):
        """What a close box does: WM_DELETE_WINDOW."""
        message = protocol.event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def press_enter(self, window):
        """No window manager gives the window the focus: this does, then presses Enter."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()
        time.sleep(0.3)
        keycode = self.display.keysym_to_keycode(XK.string_to_keysym("Return"))
        xtest.fake_input(self.display, X.KeyPress, keycode)
        xtest.fake_input(self.display, X.KeyRelease, keycode)
        self.display.sync()

    def save_png(self, window, path):
        """A picture of the window as it shows, as a PNG file."""
        geometry = window.get_geometry()
        width, height = geometry.width, geometry.height
        data = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
        rows = bytearray()
        stride = width * 4
        for y in range(height):
            rows.append(0)  # no filter
            line = data[y * stride:(y + 1) * stride]
            for x in range(0, stride, 4):  # BGRX
                rows += bytes((line[x + 2], line[x + 1], line[x]))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n")
            png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
            png.write(chunk(b"IDAT", zlib.compress(bytes(rows))))
            png.write(chunk(b"IEND", b""))
