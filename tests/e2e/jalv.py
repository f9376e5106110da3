#!/usr/bin/python3
"""The LV2 in a real host, jalv (GTK), on a JACK dummy server under an X server (run it through
xvfb-run): its editor opens at the size kept for the user, and a click on the plate then
Ctrl + plus makes it 125 %: the host's window grows with it.

    jalv.py LV2_FOLDER OUT_DIR
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.ext import xtest

from xtesting import chord, fail, wait_for

URI = "https://halden.studio/plugins/ostra-tolvane"


def viewable(d):
    """Every viewable window with its place on the screen: (window, left, top, width, height)."""
    root, found = d.screen().root, []

    def walk(window):
        for child in window.query_tree().children:
            try:
                if child.get_attributes().map_state == X.IsViewable:
                    geometry, origin = child.get_geometry(), child.translate_coords(root, 0, 0)
                    found.append((child, -origin.x, -origin.y, geometry.width, geometry.height))
            except Exception:
                continue
            walk(child)

    walk(root)
    return found


def window_of_size(d, width, height):
    return next((w for w in viewable(d) if w[3:] == (width, height)), None)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)

    lv2_folder, out_dir = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp(prefix="ostra-jalv-")
    server = "ostra-jalv-%d" % os.getpid()
    env = dict(os.environ, HOME=home, LV2_PATH=lv2_folder, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1")

    # The user chose 100 % in another editor before (the plug-ins' settings file).
    settings = os.path.join(home, ".config", "Ostra Tolvane", "editor.settings")
    os.makedirs(os.path.dirname(settings))
    with open(settings, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="zoom" val="100"/></PROPERTIES>\n')

    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    jalv = None
    try:
        time.sleep(2)
        jalv = subprocess.Popen(["jalv.gtk3", URI], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d = display.Display()
        _, left, top, _, _ = wait_for(lambda: window_of_size(d, 1280, 900), 30, "the editor at 100 % (1280 x 900)")
        time.sleep(1.0)  # let it paint

        # A click on the plate (between the display and the band strips) gives the editor the keys.
        xtest.fake_input(d, X.MotionNotify, x=left + 700, y=top + 305)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        time.sleep(0.5)
        chord(d, "Control_L", "equal")

        wait_for(lambda: window_of_size(d, 1600, 1125), 15, "the editor at 125 % (1600 x 1125)")
        host = max(viewable(d), key=lambda w: w[3] * w[4])
        if host[3] < 1600 or host[4] < 1125:
            fail("the host's window stayed %d x %d" % host[3:])
        time.sleep(1.0)
        shot = os.path.join(out_dir, "jalv-125.png")
        subprocess.run(["import", "-window", "root", shot], check=False)

        with open(settings) as f:
            if 'val="125"' not in f.read():
                fail("the plug-in did not keep the zoom for the user")
        print("jalv: the editor went from 1280 x 900 to 1600 x 1125, the host's window to %d x %d; screenshot: %s" % (host[3], host[4], shot))
    finally:
        for p in (jalv, jackd):
            if p is not None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
