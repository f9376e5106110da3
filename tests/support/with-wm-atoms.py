#!/usr/bin/python3
"""with-wm-atoms.py COMMAND...: runs COMMAND on a bare X server (xvfb-run) as if a window manager
had been there. JUCE only looks up the window-manager atoms and would set properties with atom 0
(BadAtom) where none runs: they are made first, and this connection holds the server until COMMAND
ends (a server resets, forgetting them, when its last client goes)."""

import subprocess
import sys

from Xlib import display

d = display.Display()
for name in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
             "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"):
    d.intern_atom(name)
d.sync()
sys.exit(subprocess.call(sys.argv[1:]))
