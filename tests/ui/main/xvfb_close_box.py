#!/usr/bin/python3
"""Starts the real program under an Xvfb of its own in a fresh program folder, takes a picture of
its main window, closes it through the close box as a window manager would (WM_DELETE_WINDOW),
answers "End ?" with Enter and checks that the settings file it leaves holds every key.

Usage: xvfb_close_box.py <path of tq35x> <artefacts folder> [language, e.g. ja_JP.UTF-8]
Exit 77 (skipped) when Xvfb or python3-xlib is missing."""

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
    from Xlib import X, XK, display, error, protocol
    from Xlib.ext import xtest
except ImportError:
    print("python3-xlib is not installed")
    sys.exit(77)

# Every key the settings writer always writes ("LIMITDAYS" only when a limit is set).
KEYS = ["Execute Count", "Serial Log File", "Factory Record Suffix", "IrCOMM Num", "COMM Settings",
        "Timeout", "Retry", "Delay", "Auto Load Mode", "Font", "Graph Color", "Gas Inst", "DefaultValue1",
        "DefaultValue2", "Calib. Range", "Conv Param", "ChgGas", "CalUnitOnWait", "CalSpanOnWait",
        "CalSpanOffWait", "Prt Width", "Trend Search", "Completely View", "TQ-35X", "Data Select",
        "Size Values"]


def wait_for(predicate, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    raise TimeoutError("gave up waiting")


def start_xvfb():
    """An X server on a free display; its name as it reports it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def window_named(screen, pid, matches):
    """A viewable top-level window of the process whose title matches."""
    atom = screen.intern_atom
    for window in screen.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            owner = window.get_full_property(atom("_NET_WM_PID"), X.AnyPropertyType)
            if not owner or owner.value[0] != pid:
                continue
            name = window.get_full_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"))
            if name and matches(name.value.decode("utf-8")):
                return window
        except error.XError:
            continue  # gone meanwhile
    return None


def press_enter(screen, window):
    """No window manager gives the box the focus: the test does, then presses Enter."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    screen.sync()
    time.sleep(0.3)
    keycode = screen.keysym_to_keycode(XK.string_to_keysym("Return"))
    xtest.fake_input(screen, X.KeyPress, keycode)
    xtest.fake_input(screen, X.KeyRelease, keycode)
    screen.sync()


def save_picture(window, path):
    geometry = window.get_geometry()
    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    rows = bytearray()
    stride = geometry.width * 4
    for y in range(geometry.height):
        rows.append(0)  # no filter
        line = data[y * stride:(y + 1) * stride]
        for x in range(0, stride, 4):  # BGRX
            rows += bytes((line[x + 2], line[x + 1], line[x]))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", geometry.width, geometry.height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows))))
        out.write(chunk(b"IEND", b""))


def main():
    program, artefacts = sys.argv[1], sys.argv[2]
    language = sys.argv[3] if len(sys.argv) > 3 else "C.UTF-8"
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed")
        return 77
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp()
    server, display_name = start_xvfb()
    app = None
    try:
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "QT_"))}
        environment.update(DISPLAY=display_name, QT_QPA_PLATFORM="xcb", TQ35X_HOME=home,
                           TQ35X_COM1=os.path.join(home, "no-port"), LANG=language, LC_ALL=language)
        screen = display.Display(display_name)
        app = subprocess.Popen([program], env=environment)
        # The splash comes first; the main window follows it.
        main_window = wait_for(lambda: window_named(screen, app.pid, lambda title: "[P.No." in title), 30)
        time.sleep(1)
        save_picture(main_window, os.path.join(artefacts, "tq35x-xvfb-%s.png" % language.split(".")[0]))

        # The close box: WM_DELETE_WINDOW as a window manager sends it.
        event = protocol.event.ClientMessage(
            window=main_window, client_type=screen.intern_atom("WM_PROTOCOLS"),
            data=(32, [screen.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        main_window.send_event(event, event_mask=X.NoEventMask)
        screen.flush()
        question = wait_for(lambda: window_named(screen, app.pid, lambda title: title == "TREVANTIS"))
        time.sleep(0.5)
        press_enter(screen, question)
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
