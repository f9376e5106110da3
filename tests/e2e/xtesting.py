"""What the end-to-end scripts that drive a real X window share: failing with one line, waiting
for a condition, and pressing a key chord through XTEST."""

import sys
import time

from Xlib import X, XK
from Xlib.ext import xtest


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(predicate, seconds, what):
    """The predicate's first true result within the time, else a failure naming what was awaited."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def chord(d, *keysyms):
    """Presses the keys in order and releases them in reverse, e.g. chord(d, "Control_L", "equal")."""
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in keysyms]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()
