#!/usr/bin/python3
"""End-to-end checks of the standalone app under an X server (run it through xvfb-run).

    standalone.py APP window OUT_DIR   start without an audio device (the display says so), show the
                                       editor, close through the window manager protocol
    standalone.py APP jack OUT_DIR     run audio through a JACK server with the dummy driver (and no
                                       notice of a missing device)
    standalone.py APP signals OUT_DIR OSTRA
                                       switch LOW MONO off with the mouse, then end the app with
                                       SIGTERM (and again with SIGHUP): the change must be saved
    standalone.py APP keys OUT_DIR OSTRA
                                       the keyboard alone: Tab from nowhere marks band 1's PAN,
                                       End turns it fully right, seven Tabs and Space switch band
                                       1's BYP on; then "Load a saved state..." of a text file says
                                       so and changes nothing, and of a state names it in the title
    standalone.py APP zoom OUT_DIR     on a 1366 x 768 screen, with the editor kept at 75 %: the
                                       window fits; Ctrl + plus makes it 100 % and the app keeps
                                       that in its settings
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

from xtesting import chord, fail, wait_for

APP_NAME = "Ostra Tolvane"


def find_window(d, name):
    """The viewable top-level window with this title (JUCE stores it as UTF8_STRING)."""
    wm_name = d.intern_atom("WM_NAME")
    for window in d.screen().root.query_tree().children:
        try:
            title = window.get_full_property(wm_name, X.AnyPropertyType)
            if title and title.value == name.encode() and window.get_attributes().map_state == X.IsViewable:
                return window
        except Exception:
            continue
    return None


def close_window(d, window):
    """Asks the window to close as a window manager's close button would (WM_DELETE_WINDOW)."""
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    d.flush()


def write_settings(home, jack):
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    setup = ""
    if jack:
        setup = ('<VALUE name="audioSetup"><DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" '
                 'audioInputDeviceName="system" audioDeviceRate="48000.0" audioDeviceBufferSize="512"/></VALUE>')
    with open(os.path.join(config, APP_NAME + ".settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>'
                '<VALUE name="shouldMuteInput" val="0"/>' + setup + '</PROPERTIES>\n')
    return os.path.join(config, APP_NAME + ".settings")


def connect():
    """Opens the display and makes sure the window-manager atoms exist. JUCE only looks them up,
    so on a bare X server without a window manager it would otherwise ignore WM_DELETE_WINDOW."""
    d = display.Display()
    for name in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING"):
        d.intern_atom(name)
    d.sync()
    return d


def start_app(app, env):
    """The app, with what it prints on its error output kept for a failure's message."""
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=errors)
    process.errors = errors
    return process


def fail_on_exit_status(app, code):
    """A failure naming the app's exit status and the end of its error output (a sanitizer's
    report comes last)."""
    app.errors.seek(0)
    last = app.errors.read().decode(errors="replace").splitlines()[-25:]
    fail("the app exited with status %d after its window was closed; the end of its error output:\n  %s"
         % (code, "\n  ".join(last)))


def close_and_wait(d, window, app):
    close_window(d, window)
    try:
        code = app.wait(timeout=15)
    except subprocess.TimeoutExpired:
        app.kill()
        fail("the app did not quit after its window was closed")
    if code != 0:
        fail_on_exit_status(app, code)


def window_check(app_path, out_dir, env):
    settings = write_settings(env["HOME"], jack=False)
    d = connect()
    app = start_app(app_path, env)
    window = wait_for(lambda: find_window(d, APP_NAME), 30, "the window titled " + APP_NAME)
    geometry = window.get_geometry()
    if geometry.width < 1000 or geometry.height < 700:
        fail("the window is only %dx%d" % (geometry.width, geometry.height))

    time.sleep(1.0)  # let the editor paint before the screenshot
    shot = os.path.join(out_dir, "standalone.png")
    subprocess.run(["import", "-window", "root", shot], check=False)
    if not no_device_notice_shown(d, window):
        fail("without an audio device the display does not say so")

    close_and_wait(d, window, app)
    with open(settings) as f:
        if "filterState" not in f.read():
            fail("the app did not keep its state in its settings file")
    print("window %dx%d, closed cleanly, state kept; screenshot: %s" % (geometry.width, geometry.height, shot))


PALE = (0xA9, 0xD9, 0xDF)  # the display's text


def no_device_notice_shown(d, window):
    """True when the display's middle holds a line of pale text on a dark box: the notice that no
    audio device runs (the plot's centre lies 194 design pixels below the editor's top)."""
    geometry = window.get_geometry()
    ex, ey = editor_origin(d, window)
    image = window.get_image(ex + 390, ey + 92 + 95, 500, 30, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    pale = sum(1 for i in range(0, len(data), 4)
               if abs(data[i + 2] - PALE[0]) < 30 and abs(data[i + 1] - PALE[1]) < 30 and abs(data[i] - PALE[2]) < 30)
    return pale > 200


def rms_of_wav(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        width = w.getsampwidth()
    if width != 2 or not frames:
        return 0.0
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return (sum(s * s for s in samples) / len(samples)) ** 0.5 / 32768.0


def jack_check(app_path, out_dir, env):
    server = "ostra-e2e-%d" % os.getpid()
    env["JACK_DEFAULT_SERVER"] = server
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    helpers = []
    app = None
    try:
        def ports():
            result = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True)
            return result.stdout.splitlines() if result.returncode == 0 else []

        wait_for(lambda: "system:playback_1" in ports(), 20, "the JACK server")
        write_settings(env["HOME"], jack=True)
        d = connect()
        app = start_app(app_path, env)
        wait_for(lambda: APP_NAME + ":out_1" in ports() and APP_NAME + ":in_1" in ports(), 30, "the app's JACK ports")

        helpers.append(subprocess.Popen(["jack_metro", "-n", "metro", "-b", "240", "-f", "880", "-a", "0.8"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: any(p.startswith("metro:") for p in ports()), 10, "jack_metro")
        source = [p for p in ports() if p.startswith("metro:")][0]
        for channel in ("in_1", "in_2"):
            subprocess.run(["jack_connect", source, APP_NAME + ":" + channel], env=env, check=True)

        recording = os.path.join(out_dir, "standalone-jack.wav")
        subprocess.run(["jack_rec", "-f", recording, "-d", "3", "-b", "16", APP_NAME + ":out_1", APP_NAME + ":out_2"],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        level = rms_of_wav(recording)
        if level < 1.0e-3:
            fail("the app's JACK output was silent (RMS %.6f)" % level)

        window = wait_for(lambda: find_window(d, APP_NAME), 30, "the window titled " + APP_NAME)
        if no_device_notice_shown(d, window):
            fail("with JACK running the display still says there is no audio device")
        close_and_wait(d, window, app)
        app = None
        print("JACK output RMS %.4f through the app, no notice of a missing device; closed cleanly" % level)
    finally:
        for p in helpers + ([app] if app else []):
            p.kill()
            p.wait()
        jackd.send_signal(signal.SIGTERM)
        try:
            jackd.wait(timeout=10)
        except subprocess.TimeoutExpired:
            jackd.kill()


ACCENT = (0xFF, 0x8A, 0x2A)  # a lit switch


def lit_switches(d, window):
    """Centres of the lit switches in the window, top to bottom (SYNC and LOW MONO by default)."""
    geometry = window.get_geometry()
    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    data, stride = image.data, geometry.width * 4  # 24-bit depth: B, G, R, unused per pixel
    rows = {}
    for y in range(geometry.height):
        xs = [x for x in range(0, geometry.width, 2)
              if abs(data[y * stride + x * 4 + 2] - ACCENT[0]) < 8 and abs(data[y * stride + x * 4 + 1] - ACCENT[1]) < 8
              and abs(data[y * stride + x * 4] - ACCENT[2]) < 8]
        if len(xs) > 40:  # a button's face, not a line or a label
            rows[y] = (min(xs), max(xs))
    switches, current = [], []
    for y in sorted(rows):
        if current and y != current[-1] + 1:
            switches.append(current)
            current = []
        current.append(y)
    if current:
        switches.append(current)
    return [((rows[ys[0]][0] + rows[ys[0]][1]) // 2, (ys[0] + ys[-1]) // 2) for ys in switches if len(ys) > 10]


def click(d, window, x, y):
    origin = window.translate_coords(d.screen().root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=x - origin.x, y=y - origin.y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def saved_value(settings, ostra, parameter):
    """A parameter's value in the state the app saved in its settings file."""
    with open(settings) as f:
        text = f.read()
    start = text.find('name="filterState" val="')
    if start < 0:
        fail("the app saved no state")
    encoded = text[start + len('name="filterState" val="'):].split('"')[0]
    # JUCE's own base-64 form: the byte count, a dot, then 6 bits per character, lowest bits first.
    size, chars = encoded.split(".", 1)
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = 0
    for i, c in enumerate(chars):
        bits |= alphabet.index(c) << (6 * i)
    blob = bits.to_bytes((len(chars) * 6 + 7) // 8, "little")[:int(size)]
    path = settings + ".state"
    with open(path, "wb") as f:
        f.write(blob)
    xml = subprocess.run([ostra, "state", "show", path], capture_output=True, text=True, check=True).stdout
    value = xml.split('id="%s"' % parameter)[1].split('value="')[1].split('"')[0]
    return float(value)


def signal_check(app_path, ostra, env):
    d = connect()
    for sig in (signal.SIGTERM, signal.SIGHUP):
        settings = write_settings(env["HOME"], jack=False)
        app = start_app(app_path, env)
        window = wait_for(lambda: find_window(d, APP_NAME), 30, "the window titled " + APP_NAME)
        time.sleep(1.5)  # let the editor paint
        switches = lit_switches(d, window)
        if len(switches) != 2:
            fail("found %d lit switches, expected SYNC and LOW MONO" % len(switches))
        click(d, window, *switches[1])
        wait_for(lambda: len(lit_switches(d, window)) == 1, 10, "LOW MONO to go off")
        app.send_signal(sig)
        try:
            code = app.wait(timeout=15)
        except subprocess.TimeoutExpired:
            app.kill()
            fail("the app did not end after %s" % sig.name)
        if saved_value(settings, ostra, "lowMono") != 0.0:
            fail("after %s the saved state still has LOW MONO on: the change was lost" % sig.name)
        print("%s: ended with status %d, LOW MONO off in the saved state" % (sig.name, code))


def screen_bounds(d, window):
    """The window's left, top, right and bottom on the screen."""
    geometry = window.get_geometry()
    origin = window.translate_coords(d.screen().root, 0, 0)
    return -origin.x, -origin.y, -origin.x + geometry.width, -origin.y + geometry.height


def press_with_control(d, window, keysym):
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    chord(d, "Control_L", keysym)


def zoom_check(app_path, out_dir, env):
    # A first start but for the zoom: the muted-input notice above the editor makes it taller.
    settings = os.path.join(env["HOME"], ".config", APP_NAME + ".settings")
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    with open(settings, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="editorZoom" val="75"/></PROPERTIES>\n')

    d = connect()
    screen = d.screen()
    if (screen.width_in_pixels, screen.height_in_pixels) != (1366, 768):
        fail("the screen is %dx%d, not 1366x768" % (screen.width_in_pixels, screen.height_in_pixels))

    app = start_app(app_path, env)
    window = wait_for(lambda: find_window(d, APP_NAME), 30, "the window titled " + APP_NAME)
    time.sleep(1.5)  # let the editor paint
    left, top, right, bottom = screen_bounds(d, window)
    frame = (right - left) - 960  # the window's borders beside the editor
    if left < 0 or top < 0 or right > 1366 or bottom > 768 or not 0 <= frame <= 20:
        fail("at 75 %% the window lies at (%d, %d)..(%d, %d): not the editor's 960 wide, inside 1366x768" % (left, top, right, bottom))
    subprocess.run(["import", "-window", "root", os.path.join(out_dir, "standalone-75.png")], check=False)

    press_with_control(d, window, "equal")  # the plus key, unshifted
    wait_for(lambda: window.get_geometry().width == 1280 + frame, 10, "the window to grow to 100 % (the editor 1280 wide)")
    height = window.get_geometry().height

    close_and_wait(d, window, app)
    with open(settings) as f:
        if 'name="editorZoom" val="100"' not in f.read():
            fail("the app did not keep the zoom in its settings")
    print("75 %%: (%d, %d)..(%d, %d) on 1366x768; Ctrl + plus: 1280x%d, kept in the settings" % (left, top, right, bottom, height))


def press(d, window, *keysyms, text=""):
    """Presses and releases each key in turn (a name such as "Tab", or a one-key character), then
    types text (letters, digits, "/", ".", "-", "_" and spaces)."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}
    shift = d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
    for name in list(keysyms) + list(text):
        keysym = XK.string_to_keysym(names.get(name, name))
        code = d.keysym_to_keycode(keysym)
        shifted = name.isupper() or name == "_"
        if shifted:
            xtest.fake_input(d, X.KeyPress, shift)
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        if shifted:
            xtest.fake_input(d, X.KeyRelease, shift)
        d.sync()
        time.sleep(0.05)


def accent_pixels(d, window, left, top, width, height):
    image = window.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    return sum(1 for i in range(0, len(data), 4)
               if abs(data[i + 2] - ACCENT[0]) < 24 and abs(data[i + 1] - ACCENT[1]) < 24 and abs(data[i] - ACCENT[2]) < 24)


def editor_origin(d, window):
    """The editor's top left in the window: below the title bar, found by the band strips' row
    of 1280 design pixels at 100 %."""
    geometry = window.get_geometry()
    return (geometry.width - 1280) // 2, geometry.height - 900 - (geometry.width - 1280) // 2


def type_file_name(d, dialog, path):
    """Types a full path into the "file:" box of JUCE's file dialog (near its bottom) and presses
    its Open button (bottom right)."""
    geometry = dialog.get_geometry()
    click(d, dialog, geometry.width // 2, geometry.height - 63)
    time.sleep(0.3)
    press(d, dialog, text=path)
    time.sleep(0.3)
    click(d, dialog, geometry.width * 906 // 1000, geometry.height - 24)


def open_load_dialog(d, window):
    """Options, then its third item, "Load a saved state..."; the dialog's window. On a busy
    machine the menu may not have taken the keys yet: closed and tried again."""
    for attempt in range(4):
        click(d, window, 38, 14)
        time.sleep(1.0)
        press(d, window, "Down", "Down", "Down", "Return")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            dialog = find_window(d, "Load a saved state")
            if dialog:
                time.sleep(0.5)  # let it lay out its file box
                return dialog
            time.sleep(0.2)
        press(d, window, "Escape")
    fail("the load dialog did not open")


def close_after_dialogs(d, window, app):
    """Closes the window as close_and_wait does, once a dialog just dismissed has let go: while one
    is still modal JUCE ignores a close request, so it is asked again."""
    for attempt in range(4):
        time.sleep(0.5)
        close_window(d, window)
        try:
            code = app.wait(timeout=5)
            break
        except subprocess.TimeoutExpired:
            continue
    else:
        app.kill()
        fail("the app did not quit after its window was closed")
    if code != 0:
        fail_on_exit_status(app, code)


def keys_check(app_path, ostra, out_dir, env):
    settings = write_settings(env["HOME"], jack=False)
    text_file = os.path.join(env["HOME"], "notes.txt")
    with open(text_file, "w") as f:
        f.write("not a state\n")
    # A factory preset's state, as ostra writes it (a sanitizer build makes no preset files).
    preset = os.path.join(env["HOME"], "Vocal Air.ostrastate")
    subprocess.run([ostra, "state", "save", preset, "--preset", "Vocal Air"], check=True, stdout=subprocess.DEVNULL)

    d = connect()
    app = start_app(app_path, env)
    window = wait_for(lambda: find_window(d, APP_NAME), 30, "the window titled " + APP_NAME)
    time.sleep(1.5)
    ex, ey = editor_origin(d, window)
    pan = (ex + 22 + 10 + 10, ey + 315 + 32 + 12, 68, 78)  # band 1's PAN dial, inside its ring

    before = accent_pixels(d, window, *pan)
    marked = before
    for attempt in range(2):  # a first key may come before the window takes keys on a busy machine
        press(d, window, "Tab")
        deadline = time.monotonic() + 3
        while marked < before + 100 and time.monotonic() < deadline:
            time.sleep(0.2)
            marked = accent_pixels(d, window, *pan)
        if marked >= before + 100:
            break
    if marked < before + 100:
        fail("Tab marked nothing around band 1's PAN (%d accent pixels, %d before)" % (marked, before))
    press(d, window, "End", *(["Tab"] * 7), "space")
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", os.path.join(out_dir, "standalone-keys.png")], check=False)

    # "Load a saved state..." of a text file: a message naming it, nothing changed.
    dialog = open_load_dialog(d, window)
    subprocess.run(["import", "-window", "root", os.path.join(out_dir, "standalone-load-dialog.png")], check=False)
    type_file_name(d, dialog, text_file)
    wait_for(lambda: find_window(d, "State not loaded"), 10, "a message that the file is not a state")
    subprocess.run(["import", "-window", "root", os.path.join(out_dir, "standalone-not-a-state.png")], check=False)
    press(d, find_window(d, "State not loaded"), "Return")
    wait_for(lambda: not find_window(d, "State not loaded"), 10, "the message to close")
    if not find_window(d, APP_NAME):
        fail("the title changed after a file that is not a state")

    close_after_dialogs(d, window, app)
    pan_value, bypass = saved_value(settings, ostra, "b1Pan"), saved_value(settings, ostra, "b1Bypass")
    if pan_value != 100.0 or bypass != 1.0:
        fail("after End, seven Tabs and Space the saved state has b1Pan %g and b1Bypass %g, not 100 and 1" % (pan_value, bypass))

    # A factory preset: loaded, and the title names it.
    app = start_app(app_path, env)
    window = wait_for(lambda: find_window(d, APP_NAME), 30, "the window titled " + APP_NAME)
    time.sleep(1.5)
    type_file_name(d, open_load_dialog(d, window), preset)
    window = wait_for(lambda: find_window(d, "Vocal Air - " + APP_NAME), 10, "the title to name the preset")
    close_after_dialogs(d, window, app)
    print("Tab marked PAN (%d accent pixels, %d before); End, Tab x7, Space: b1Pan 100, b1Bypass on; "
          "a text file was refused with a message; Vocal Air named in the title" % (marked, before))


def main():
    modes = ("window", "jack", "signals", "zoom", "keys")
    if len(sys.argv) not in (4, 5) or sys.argv[2] not in modes or (sys.argv[2] in ("signals", "keys")) != (len(sys.argv) == 5):
        print(__doc__)
        sys.exit(2)

    app_path, mode, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    home = tempfile.mkdtemp(prefix="ostra-e2e-")
    env = dict(os.environ, HOME=home)
    try:
        if mode == "window":
            window_check(app_path, out_dir, env)
        elif mode == "signals":
            signal_check(app_path, sys.argv[4], env)
        elif mode == "zoom":
            zoom_check(app_path, out_dir, env)
        elif mode == "keys":
            keys_check(app_path, sys.argv[4], out_dir, env)
        else:
            jack_check(app_path, out_dir, env)
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
