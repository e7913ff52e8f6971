#!/usr/bin/python3
"""Starts the real program under Xvfb in a fresh program folder, takes a picture of its main
window, closes it through the close box as a window manager would (WM_DELETE_WINDOW), answers
"End ?" with Enter and checks that the settings file it leaves holds every key.

Usage: xvfb_close_box.py <path of tq35x> <artefacts folder> [language, e.g. ja_JP.UTF-8]
Needs Xvfb, xdotool and python3-xlib."""

import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from Xlib import X, Xatom, display, protocol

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


def window_named(name, environment):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=environment,
                           capture_output=True, text=True).stdout.split()
    return int(found[-1]) if found else None


def save_picture(screen, window_id, path):
    window = screen.create_resource_object("window", window_id)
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
    os.makedirs(artefacts, exist_ok=True)
    home = tempfile.mkdtemp()
    server = subprocess.Popen(["Xvfb", ":97", "-screen", "0", "1280x1024x24"])
    try:
        environment = dict(os.environ, DISPLAY=":97", QT_QPA_PLATFORM="xcb", TQ35X_HOME=home,
                           TQ35X_COM1=os.path.join(home, "no-port"), LANG=language, LC_ALL=language)
        time.sleep(1)
        app = subprocess.Popen([program], env=environment)
        main_window = wait_for(lambda: window_named("P.No.", environment))
        time.sleep(1)
        screen = display.Display(":97")
        save_picture(screen, main_window, os.path.join(artefacts, "tq35x-xvfb-%s.png" % language.split(".")[0]))

        # The close box: WM_DELETE_WINDOW as a window manager sends it.
        target = screen.create_resource_object("window", main_window)
        protocols = screen.intern_atom("WM_PROTOCOLS")
        delete = screen.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=target, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        target.send_event(event)
        screen.flush()
        question = wait_for(lambda: window_named("^TREVANTIS$", environment))
        time.sleep(0.5)
        # No window manager gives the box the focus: the test does, then presses Enter.
        subprocess.run(["xdotool", "windowfocus", "--sync", str(question)], env=environment, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=environment, check=True)
        app.wait(timeout=20)

        with open(os.path.join(home, "TQ-35X.ini"), encoding="utf-8") as settings:
            written = {line.split("\t")[0] for line in settings.read().splitlines() if line and line[0] != ";"}
        missing = [key for key in KEYS if key not in written]
        print("exit code", app.returncode, "; keys missing:", missing or "none")
        return 1 if missing or app.returncode != 0 else 0
    finally:
        server.terminate()


if __name__ == "__main__":
    sys.exit(main())
