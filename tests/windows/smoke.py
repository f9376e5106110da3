#!/usr/bin/python3
"""The Windows build under Wine (run it through xvfb-run): smoke test of the standalone and render
parity of the command-line tool against the Linux build.

    smoke.py APP.exe OSTRA.exe PLUGIN.vst3 VST3-PROBE.exe LINUX_OSTRA OUT_DIR

- the standalone starts in a fresh Wine prefix, its window titled "Ostra Tolvane" appears (a
  screenshot goes to OUT_DIR/windows-standalone.png), it opens Wine's "Windows Audio" device, here
  ALSA's null device behind a file plug-in so that the test can see audio being played, and it
  quits with status 0 when its window is closed, and at once on SIGTERM;
- `ostra.exe render` and the Linux `ostra render` of the same input and settings differ by no more
  than -120 dBFS, with the vector target both pick and with each one the machine runs (OSTRA_SIMD);
- the VST3 DLL, loaded by a minimal Windows host (vst3-probe.exe), renders what the Linux
  `ostra render` renders with the default settings, within the same -120 dBFS.
"""

import contextlib
import math
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from standalone import APP_NAME, close_window, connect, fail, find_window, wait_for  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import sndfile  # noqa: E402

PARITY_LIMIT_DB = -120.0
# The formats ostra writes (it reads these and more).
FORMATS = ["wav", "aif", "caf", "flac", "ogg", "opus"]
RENDER_SETTINGS = ["--set", "b1Shape=Triangle", "--set", "b2Shape=Random Hold", "--set", "b3Width=160",
                   "--set", "b4Pan=-40", "--set", "b4Depth=80", "--set", "xover2=2200", "--bpm", "97",
                   "--at", "30000:xover1=500", "--at", "60000:mix=70"]


def wine_env(home):
    return dict(os.environ, HOME=home, WINEPREFIX=os.path.join(home, "prefix"), WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64")


def wine(env, *args, timeout=120):
    return subprocess.run(["wine"] + list(args), env=env, capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL)


def make_prefix(env, playback_file):
    """A fresh Wine prefix: no crash dialog, windows not handed to a window manager (closing would
    wait for one), and ALSA's default device writing what is played to a file."""
    with open(os.path.join(env["HOME"], ".asoundrc"), "w") as f:
        f.write('pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n'
                'pcm.null {\n  type null\n}\n' % playback_file)
    wine(env, "wineboot", "--init", timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    wine(env, "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f")
    wine(env, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N", "/f")
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)


@contextlib.contextmanager
def fresh_prefix(name):
    """A fresh Wine prefix (make_prefix) in a temporary HOME, which goes afterwards with everything
    in it: yields the environment and the file that audio played through Wine lands in."""
    home = tempfile.mkdtemp(prefix=name)
    env = wine_env(home)
    try:
        playback_file = os.path.join(home, "played.raw")
        make_prefix(env, playback_file)
        yield env, playback_file
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=60, capture_output=True)
        shutil.rmtree(home, ignore_errors=True)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def standalone_checks(app, env, playback_file, out_dir):
    d = connect()
    started = time.monotonic()
    process = subprocess.Popen(["wine", app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_for(lambda: find_window(d, APP_NAME), 60, "the window titled " + APP_NAME)
        appeared = time.monotonic() - started
        geometry = window.get_geometry()
        if geometry.width < 1000 or geometry.height < 700:
            fail("the window is only %dx%d" % (geometry.width, geometry.height))

        # The device plays (silence: the standalone mutes its input) into the file behind it.
        wait_for(lambda: os.path.exists(playback_file) and os.path.getsize(playback_file) > 48000, 30,
                 "audio played through Wine's Windows Audio device")
        size = os.path.getsize(playback_file)
        time.sleep(1.5)
        grown = os.path.getsize(playback_file) - size
        if grown <= 0:
            fail("the audio device stopped playing")

        # The editor's artwork and spectrum give thousands of colours; an undrawn window a few.
        shot = os.path.join(out_dir, "windows-standalone.png")
        subprocess.run(["import", "-window", "root", shot], check=True, timeout=60)
        colours = int(subprocess.run(["convert", shot, "-format", "%k", "info:"], capture_output=True, text=True,
                                     check=True, timeout=60).stdout)
        if colours < 1000:
            fail("the window looks undrawn: %d colours on the screen" % colours)

        close_window(d, window)
        code = process.wait(timeout=30)
        if code != 0:
            fail("the standalone exited with status %d after its window was closed" % code)
        print("standalone: window %dx%d after %.1f s, %d colours drawn; audio device playing (%d bytes in 1.5 s); "
              "closed with status 0; screenshot: %s" % (geometry.width, geometry.height, appeared, colours, grown, shot))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    process = subprocess.Popen(["wine", app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: find_window(d, APP_NAME), 60, "the window titled " + APP_NAME)
        process.send_signal(signal.SIGTERM)
        sent = time.monotonic()
        code = process.wait(timeout=10)
        print("standalone: ended %.2f s after SIGTERM (status %d)" % (time.monotonic() - sent, code))
    except subprocess.TimeoutExpired:
        fail("the standalone did not end on SIGTERM")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    subprocess.run(["wineserver", "-k"], env=env, timeout=60)


def noise(seconds=3, rate=48000):
    """Interleaved stereo noise with silent gaps and full-scale clicks."""
    rng = random.Random(11)
    samples = []
    for i in range(seconds * rate):
        for _ in range(2):
            value = 0.0 if (i // 12000) % 4 == 3 else rng.uniform(-0.7, 0.7)
            samples.append(1.0 if i % 20011 == 0 else value)
    return struct.pack("<%df" % len(samples), *samples)


def write_sine(path, fmt, seconds=1, rate=48000):
    """A stereo 440 Hz sine in any format this machine's libsndfile writes (MP3 through LAME)."""
    frames = seconds * rate
    samples = [0.25 * math.sin(2.0 * math.pi * 440.0 * i / rate) for i in range(frames) for _ in range(2)]
    if not sndfile.write_stereo(path, fmt, samples, rate):
        fail("libsndfile cannot write " + path)


def write_float_wav(path, data, rate=48000):
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3, 2, rate,
                         rate * 8, 8, 32, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif chunk == b"data":
            samples = struct.unpack("<%df" % (len(body) // 4), body)
        position += 8 + size + (size & 1)
    if fmt is None or fmt[0] not in (3, 0xFFFE) or fmt[5] != 32 or samples is None:
        fail(path + " is not a 32-bit float WAV file")
    return samples


def compare(what, a, b):
    if len(a) != len(b) or not a:
        fail("%s: the renders differ in length: %d and %d samples" % (what, len(a), len(b)))
    worst = max(abs(x - y) for x, y in zip(a, b))
    worst_db = 20.0 * math.log10(worst) if worst > 0.0 else float("-inf")
    differing = sum(1 for x, y in zip(a, b) if x != y)
    print("%s: largest difference from Linux %.3g (%.1f dBFS); %d of %d samples not bit-identical"
          % (what, worst, worst_db, differing, len(a)))
    if worst_db > PARITY_LIMIT_DB:
        fail("%s differs from the Linux render by %.1f dBFS" % (what, worst_db))


def parity_checks(ostra_exe, vst3, probe, linux_ostra, env, work):
    source, raw = os.path.join(work, "in.wav"), os.path.join(work, "in.raw")
    data = noise()
    write_float_wav(source, data)
    with open(raw, "wb") as f:
        f.write(data)

    def linux_render(name, settings):
        out = os.path.join(work, name)
        subprocess.run([linux_ostra, "render", "--in", source, "--out", out, "--bits", "32"] + settings,
                       check=True, timeout=120)
        return read_float_wav(out)

    windows_out = os.path.join(work, "windows.wav")
    result = wine(env, ostra_exe, "render", "--in", windows_path(source), "--out", windows_path(windows_out),
                  "--bits", "32", *RENDER_SETTINGS)
    if result.returncode != 0:
        fail("ostra.exe render failed (%d): %s%s" % (result.returncode, result.stdout, result.stderr))
    expected = linux_render("linux.wav", RENDER_SETTINGS)
    compare("ostra.exe render", expected, read_float_wav(windows_out))

    # The vector code: ostra.exe picks what the Linux ostra picks on this machine, and every target
    # the machine runs, forced with OSTRA_SIMD, renders the same within -120 dBFS.
    linux_version = subprocess.run([linux_ostra, "--version"], check=True, capture_output=True, text=True).stdout
    targets = re.search(r"this machine runs ([a-z0-9 ]+)\)", linux_version).group(1).split()
    version = wine(env, ostra_exe, "--version").stdout
    if "vector code: %s " % targets[0] not in version:
        fail("ostra.exe does not pick the best vector target %s: %s" % (targets[0], version.strip()))
    for target in targets[1:]:
        forced = dict(env, OSTRA_SIMD=target)
        version = wine(forced, ostra_exe, "--version").stdout
        if "vector code: %s " % target not in version:
            fail("ostra.exe with OSTRA_SIMD=%s runs: %s" % (target, version.strip()))
        out = os.path.join(work, "windows-%s.wav" % target)
        result = wine(forced, ostra_exe, "render", "--in", windows_path(source), "--out", windows_path(out),
                      "--bits", "32", *RENDER_SETTINGS)
        if result.returncode != 0:
            fail("ostra.exe render with OSTRA_SIMD=%s failed (%d): %s" % (target, result.returncode, result.stderr))
        compare("ostra.exe render on %s" % target, expected, read_float_wav(out))

    # Every format ostra.exe writes, read back by the Linux ostra; and what Linux writes, read by ostra.exe.
    for ext in FORMATS:
        written = os.path.join(work, "windows." + ext)
        result = wine(env, ostra_exe, "render", "--in", windows_path(source), "--out", windows_path(written))
        if result.returncode != 0 or not os.path.exists(written):
            fail("ostra.exe cannot write .%s (%d): %s" % (ext, result.returncode, result.stderr.strip()))
        subprocess.run([linux_ostra, "analyze", written], check=True, timeout=60, stdout=subprocess.DEVNULL)
        linux_file = os.path.join(work, "linux." + ext)
        subprocess.run([linux_ostra, "render", "--in", source, "--out", linux_file, "--quiet"], check=True, timeout=60)
        result = wine(env, ostra_exe, "analyze", windows_path(linux_file))
        if result.returncode != 0:
            fail("ostra.exe cannot read .%s (%d): %s" % (ext, result.returncode, result.stderr.strip()))
    for ext, fmt in sndfile.READ_ONLY_FORMATS.items():
        linux_file = os.path.join(work, "only-read." + ext)
        write_sine(linux_file, fmt)
        result = wine(env, ostra_exe, "analyze", windows_path(linux_file))
        if result.returncode != 0:
            fail("ostra.exe cannot read .%s (%d): %s" % (ext, result.returncode, result.stderr.strip()))
    # Opus from 44.1 kHz: resampled to 48 kHz (libsoxr, cross-built like the codecs).
    cd_rate, opus = os.path.join(work, "cd.wav"), os.path.join(work, "cd.opus")
    write_float_wav(cd_rate, noise(1, 44100), 44100)
    result = wine(env, ostra_exe, "render", "--in", windows_path(cd_rate), "--out", windows_path(opus))
    if result.returncode != 0 or "resampled from 44100 to 48000 Hz for Opus" not in result.stderr:
        fail("ostra.exe did not resample 44.1 kHz for Opus (%d): %s" % (result.returncode, result.stderr.strip()))
    analyzed = subprocess.run([linux_ostra, "analyze", opus], check=True, timeout=60, capture_output=True, text=True).stdout
    if "48000 Hz" not in analyzed or "1.000 s" not in analyzed:
        fail("ostra.exe's Opus from 44.1 kHz reads back as: %s" % analyzed.strip())
    print("ostra.exe: writes and reads %s; reads %s; resamples 44.1 kHz for Opus"
          % (", ".join(FORMATS), ", ".join(sndfile.READ_ONLY_FORMATS)))

    probe_out = os.path.join(work, "probe.raw")
    result = wine(env, probe, windows_path(vst3), windows_path(raw), windows_path(probe_out))
    print("\n".join("vst3-probe: " + line for line in result.stdout.splitlines()))
    if result.returncode != 0:
        fail("vst3-probe failed (%d): %s" % (result.returncode, result.stderr[-2000:]))
    with open(probe_out, "rb") as f:
        body = f.read()
    compare("VST3 in vst3-probe.exe", linux_render("linux-defaults.wav", []),
            struct.unpack("<%df" % (len(body) // 4), body))


def main():
    if len(sys.argv) != 7:
        print(__doc__)
        sys.exit(2)

    app, ostra_exe, vst3, probe, linux_ostra, out_dir = sys.argv[1:7]
    with fresh_prefix("ostra-wine-") as (env, playback_file):
        standalone_checks(app, env, playback_file, out_dir)
        parity_checks(ostra_exe, vst3, probe, linux_ostra, env, env["HOME"])
        print("PASS")


if __name__ == "__main__":
    main()
