"""The real program on a virtual X server of the test's own (Xvfb): the server, the program's
environment on it and the lines of its serial log, and what a user or window manager does there:
find a process's windows by title, watch every window mapped with the title it had then, close one
through its close box, click in a window, press Enter, take a picture of a window.

Importing this ends the script with 77 (skipped) when python3-xlib is missing; require_xvfb()
does the same when Xvfb is."""
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
import zlib

try:
    import importlib
    from Xlib import X, XK, Xatom, display as xdisplay, error as xerror, ext, protocol
    from Xlib.ext import res, xtest
    # A display loads the modules of the server's extensions as it opens. Loaded here, once, they
    # are whole before any thread opens a display: a thread that opens one while another thread
    # loads a module can find the module not yet bound in its package.
    for _, module in ext.__extensions__:
        importlib.import_module("Xlib.ext." + module)
except ImportError:
    print("python3-xlib is not installed")
    sys.exit(77)

SKIPPED = 77
TIMEOUT = 20  # seconds for anything to appear or end


def default_termination_signals():
    """Gives SIGTERM, SIGINT and SIGHUP their default action in this script, so the programs it
    starts begin with them so too: a script run in the background, or under nohup, ignores some of
    them, and a program started with a signal ignored keeps it ignored."""
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, signal.SIG_DFL)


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


def serial_log(home):
    """The lines of the serial log in the program folder given; none while there is no log."""
    try:
        with open(os.path.join(home, "SerialLog.log"), encoding="utf-8", errors="replace", newline="") as log:
            return [line for line in log.read().split("\r\n") if line]
    except FileNotFoundError:
        return []


def wait_for(what, condition, seconds=TIMEOUT):
    """The condition's first true value, asked until the time is up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def owner_and_title(display, window):
    """The process id (None when unknown) and the title of a top-level window."""
    owner = window.get_full_property(display.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
    name = window.get_full_property(display.intern_atom("_NET_WM_NAME"), display.intern_atom("UTF8_STRING"))
    return (owner.value[0] if owner else None), (name.value.decode("utf-8") if name else "")


class MapWatch:
    """Every top-level window mapped on the display from now on, as (process id, title), with the
    title as it was when the window was mapped, so that a window closed at once is still known.

    It takes the display's map requests as a window manager does, on a connection and a thread
    of its own: it reads a window's owner and title and only then maps it, so that nothing is
    mapped unread; it passes the windows' requests to move, resize or restack on unchanged. A
    window that maps itself past any manager (override-redirect) is read when its map is
    reported; its title is None when the window was gone by then."""

    # The root window's property this watch changes to mark a moment in the server's order.
    MARK = "TQ_TEST_MAP_WATCH_MARK"
    # A window's requests to move, resize or restack, as the fields of a ConfigureRequest.
    CONFIGURE_FIELDS = ((X.CWX, "x"), (X.CWY, "y"), (X.CWWidth, "width"), (X.CWHeight, "height"),
                        (X.CWBorderWidth, "border_width"), (X.CWSibling, "sibling"), (X.CWStackMode, "stack_mode"))

    def __init__(self, name):
        self._watch = xdisplay.Display(name)  # the thread's alone once it runs
        self._mark = self._watch.intern_atom(self.MARK)
        self._watch.screen().root.change_attributes(
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask | X.PropertyChangeMask)
        self._watch.sync()
        self._marking = xdisplay.Display(name)
        self._marks_sent = 0
        self._marks_seen = 0
        self._mapped = []
        self._changed = threading.Condition()
        threading.Thread(target=self._serve, daemon=True).start()

    def maps(self):
        """The windows mapped since the last call, oldest first: every one whose map the server
        had carried out or redirected here when it changed this call's mark on the root window,
        which the watch sees after every earlier event."""
        self._marks_sent += 1
        self._marking.screen().root.change_property(self._mark, Xatom.INTEGER, 32, [self._marks_sent])
        self._marking.flush()
        with self._changed:
            if not self._changed.wait_for(lambda: self._marks_seen >= self._marks_sent, TIMEOUT):
                raise AssertionError("the map watch did not see its mark")
            mapped, self._mapped = self._mapped, []
        return mapped

    def _serve(self):
        try:
            while True:
                self._take(self._watch.next_event())
        except (xerror.ConnectionClosedError, OSError):
            return  # the server has gone

    def _take(self, event):
        if event.type == X.MapRequest:
            try:
                seen = owner_and_title(self._watch, event.window)
            except xerror.XError:
                return  # destroyed before it was mapped
            failed = xerror.CatchError()
            event.window.map(onerror=failed)
            self._watch.sync()
            if not failed.get_error():
                self._add(seen)
        elif event.type == X.MapNotify and event.override:
            try:
                self._add(owner_and_title(self._watch, event.window))
            except xerror.XError:
                self._add((None, None))  # mapped and destroyed before it could be read
        elif event.type == X.ConfigureRequest:
            fields = {name: getattr(event, name) for bit, name in self.CONFIGURE_FIELDS if event.value_mask & bit}
            event.window.configure(onerror=xerror.CatchError(), **fields)
        elif event.type == X.PropertyNotify and event.atom == self._mark:
            with self._changed:
                self._marks_seen += 1
                self._changed.notify_all()

    def _add(self, window):
        with self._changed:
            self._mapped.append(window)


class Screen:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.atom = self.display.intern_atom

    def owner_and_title(self, window):
        return owner_and_title(self.display, window)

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

    def has_client_of(self, pid):
        """True while the server keeps a connection of the process: once it has closed the last
        one, it has carried out every request the process sent and destroyed its windows."""
        reply = self.display.res_query_client_ids([{"client": 0, "mask": res.LocalClientPIDMask}])
        return any(item.spec.mask == res.LocalClientPIDMask and list(item.value) == [pid] for item in reply.ids)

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

    def click(self, window, x, y):
        """A click of the first mouse button at a point of the window."""
        window.warp_pointer(x, y)
        self.display.sync()
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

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
