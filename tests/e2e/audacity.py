#!/usr/bin/python3
"""End-to-end in Audacity 3.2 (Debian), driven through its mod-script-pipe, under Xvfb.

    audacity.py LV2_BUNDLE OSTRA_CLI

In a temporary HOME (with the scripting module switched on and the bundle in ~/.lv2): a first
start lets Audacity scan the plug-in, which must be listed as valid; a second start imports a
stereo file, applies the plug-in to all of it with its default settings, and exports 32-bit float
WAV. The export must equal `ostra render` of the same file, sample for sample, and differ from
the input. Only one Audacity may run at a time: the pipes are named after the user.
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

PLUGIN_COMMAND = "OstraTolvane:"
LV2_URI = "https://halden.studio/plugins/ostra-tolvane"
SCRIPT_MODULE = "/usr/lib/audacity/modules/mod-script-pipe.so"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def write_config(home):
    folder = os.path.join(home, ".config", "audacity")
    os.makedirs(folder)
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(os.path.getmtime(SCRIPT_MODULE)))
    with open(os.path.join(folder, "audacity.cfg"), "w") as f:
        # A preferences version, or Audacity takes the file for an old one and starts afresh.
        f.write("PrefsVersion=1.1.1r1\n[Version]\nMajor=3\nMinor=2\nMicro=4\n"
                "[Module]\nmod-script-pipe=1\n"
                "[ModulePath]\nmod-script-pipe=%s\n"
                "[ModuleDateTime]\nmod-script-pipe=%s\n"
                "[Directories]\nTempDir=%s\n"
                "[GUI]\nShowSplashScreen=0\n"
                # WAV exports as 32-bit float (libsndfile's SF_FORMAT_FLOAT), so nothing is rounded.
                "[FileFormats/ExportFormat_SF1_Type]\nWAV_10000=6\n"
                % (SCRIPT_MODULE, stamp, os.path.join(home, "tmp")))
    os.makedirs(os.path.join(home, "tmp"))
    return os.path.join(folder, "pluginregistry.cfg")


def pipes():
    uid = os.getuid()
    return "/tmp/audacity_script_pipe.to.%d" % uid, "/tmp/audacity_script_pipe.from.%d" % uid


def start(home):
    for p in pipes():
        if os.path.exists(p):
            os.remove(p)
    env = dict(os.environ, HOME=home)
    return subprocess.Popen(["audacity"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def stop(app):
    os.killpg(app.pid, signal.SIGTERM)
    try:
        app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        os.killpg(app.pid, signal.SIGKILL)
        app.wait()


def wait_for(condition, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return
        time.sleep(0.5)
    fail("timed out waiting for " + what)


def forget_unsaved_projects(home):
    """Stopped by a signal, Audacity leaves its empty project behind and would offer to recover
    it, in a dialog that holds up the scripting."""
    for name in os.listdir(os.path.join(home, "tmp")):
        os.remove(os.path.join(home, "tmp", name))
    config = os.path.join(home, ".config", "audacity", "audacity.cfg")
    with open(config, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    kept, skipping = [], False
    for line in lines:
        if line.startswith("["):
            skipping = line == "[ActiveProjects]"
        if not skipping:
            kept.append(line)
    with open(config, "w", encoding="utf-8") as f:
        f.write("\n".join(kept) + "\n")


def registry_entry(registry):
    """Our plug-in's lines in Audacity's plug-in registry, or None before the scan wrote them."""
    if not os.path.exists(registry):
        return None
    with open(registry, encoding="utf-8", errors="replace") as f:
        sections = f.read().split("\n[")
    for section in sections:
        if "Path=" + LV2_URI in section:
            return section
    return None


class Pipe:
    def __init__(self):
        to_name, from_name = pipes()
        wait_for(lambda: os.path.exists(to_name) and os.path.exists(from_name), 60, "the scripting pipes")
        # The pipes appear while Audacity is still starting; a command sent then can be lost.
        time.sleep(5)
        self.to = open(to_name, "w")
        self.back = os.open(from_name, os.O_RDONLY)
        self.pending = b""

    def command(self, text):
        print(">> " + text, flush=True)
        self.to.write(text + "\n")
        self.to.flush()
        # The reply ends with an empty line; give up after two minutes rather than hang.
        end = time.time() + 120
        while b"\n\n" not in self.pending:
            ready, _, _ = select.select([self.back], [], [], max(0.0, end - time.time()))
            if not ready:
                fail("Audacity did not answer: " + text)
            chunk = os.read(self.back, 65536)
            if not chunk:
                fail("Audacity closed the pipe during: " + text)
            self.pending += chunk
        reply, self.pending = self.pending.split(b"\n\n", 1)
        reply = reply.decode("utf-8", "replace")
        print(reply.strip())
        if "BatchCommand finished: OK" not in reply:
            fail("Audacity did not carry out: " + text)
        return reply


def write_input(path):
    """3 s of 44.1 kHz stereo: a tone in each channel and noise, 16-bit."""
    import math
    import random
    rng = random.Random(5)
    frames = bytearray()
    for i in range(44100 * 3):
        left = 0.4 * math.sin(2 * math.pi * 220 * i / 44100) + rng.uniform(-0.2, 0.2)
        right = 0.3 * math.sin(2 * math.pi * 1330 * i / 44100) + rng.uniform(-0.2, 0.2)
        frames += struct.pack("<hh", int(left * 32767), int(right * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(bytes(frames))


def read_samples(path):
    """Interleaved samples of a WAV file (16-bit integer or 32-bit float) as floats."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(path + " is not a WAV file")
    i, fmt, samples = 12, None, None
    while i + 8 <= len(data):
        chunk, size = data[i:i + 4], struct.unpack("<I", data[i + 4:i + 8])[0]
        body = data[i + 8:i + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            samples = body
        i += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if bits == 32 and tag in (3, 0xFFFE):
        values = struct.unpack("<%df" % (len(samples) // 4), samples)
    elif bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(samples) // 2), samples)]
    else:
        fail("%s: unexpected sample format (tag %d, %d bits)" % (path, tag, bits))
    return channels, rate, bits, values


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    bundle, ostra = sys.argv[1], sys.argv[2]
    if not shutil.which("audacity"):
        fail("audacity is not installed")

    home = tempfile.mkdtemp(prefix="ostra-audacity-")
    try:
        registry = write_config(home)
        os.makedirs(os.path.join(home, ".lv2"))
        shutil.copytree(bundle, os.path.join(home, ".lv2", os.path.basename(os.path.normpath(bundle))))
        source, exported, rendered = (os.path.join(home, n) for n in ("in.wav", "audacity.wav", "ostra.wav"))
        write_input(source)

        # First start: Audacity scans the new plug-in (in a child process) and registers it.
        app = start(home)
        wait_for(lambda: registry_entry(registry) is not None, 90, "Audacity to register the plug-in")
        time.sleep(2)
        stop(app)
        forget_unsaved_projects(home)
        entry = registry_entry(registry)
        print(entry)
        if "Valid=1" not in entry:
            fail("Audacity lists the plug-in as invalid (it could not instantiate it)")

        # Second start: apply it to a file and export.
        app = start(home)
        try:
            pipe = Pipe()
            commands = pipe.command("GetInfo: Type=Commands Format=Brief")
            if '"' + PLUGIN_COMMAND[:-1] + '"' not in commands:
                fail("Audacity offers no command for the plug-in")
            pipe.command("Import2: Filename=" + source)
            pipe.command("SelectAll:")
            pipe.command(PLUGIN_COMMAND)
            pipe.command("Export2: Filename=%s NumChannels=2" % exported)
        finally:
            stop(app)

        status = subprocess.run([ostra, "render", "--in", source, "--out", rendered]).returncode
        if status != 0:
            fail("ostra render failed")

        ours, theirs, original = read_samples(rendered), read_samples(exported), read_samples(source)
        print("Audacity exported %d channels at %d Hz, %d-bit, %d samples" % (theirs[0], theirs[1], theirs[2], len(theirs[3])))
        if theirs[:3] != (2, 44100, 32) or len(theirs[3]) != len(ours[3]):
            fail("the export is not 32-bit stereo at 44.1 kHz of the input's length")
        difference = max(abs(a - b) for a, b in zip(theirs[3], ours[3]))
        changed = max(abs(a - b) for a, b in zip(theirs[3], original[3]))
        print("largest difference from ostra render: %g; from the input: %g" % (difference, changed))
        if difference != 0.0:
            fail("Audacity's result differs from ostra render")
        if changed < 1.0e-3:
            fail("the plug-in left the audio as it was")
        print("PASS")
        return 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
