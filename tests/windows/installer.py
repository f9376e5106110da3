#!/usr/bin/python3
"""The Windows installer under Wine (run it through xvfb-run), as a scripted install would use it.

    installer.py SETUP.exe VST3-PROBE.exe LINUX_OSTRA PRESETS_FOLDER OUT_DIR

In a fresh Wine prefix: `SETUP.exe /S` installs without a window; the app, ostra.exe, the presets,
the VST3 bundle in the common VST3 folder, the VST3 presets, the Start menu entry and the
uninstaller are where they belong; the installed app starts and shows its window; the VST3 probe
loads the installed bundle and renders what the Linux `ostra render` renders; the installed
ostra.exe renders a factory preset as the Linux ostra does; `uninstall.exe /S` removes all of it.
"""

import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smoke import (compare, fail, fresh_prefix, noise, read_float_wav, standalone_checks, wait_for,  # noqa: E402
                   wine, windows_path, write_float_wav)

PRODUCT = "Ostra Tolvane"


def installed_places(drive):
    program = os.path.join(drive, "Program Files", PRODUCT)
    return {
        "app": os.path.join(program, PRODUCT + ".exe"),
        "ostra": os.path.join(program, "ostra.exe"),
        "uninstaller": os.path.join(program, "uninstall.exe"),
        "states": os.path.join(program, "Presets"),
        "bundle": os.path.join(drive, "Program Files", "Common Files", "VST3", PRODUCT + ".vst3"),
        "vst3 presets": os.path.join(drive, "ProgramData", "VST3 Presets", "Halden Studio", PRODUCT),
        "start menu": os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                   PRODUCT + ".lnk"),
    }


def resource_types(exe):
    """The resource types (RT_ICON = 3, RT_GROUP_ICON = 14, ...) a PE file's .rsrc section holds."""
    with open(exe, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, _, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            named, numbered = struct.unpack_from("<HH", data, raw + 12)
            return {struct.unpack_from("<I", data, raw + 16 + 8 * e)[0] for e in range(named, named + numbered)}
    return set()


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)

    setup, probe, linux_ostra, presets, out_dir = sys.argv[1:6]
    with fresh_prefix("ostra-installer-") as (env, playback_file):
        home = env["HOME"]
        drive = os.path.join(env["WINEPREFIX"], "drive_c")
        places = installed_places(drive)

        result = wine(env, setup, "/S", timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        if result.returncode != 0:
            fail("the silent install failed (%d): %s" % (result.returncode, result.stderr[-2000:]))
        for what, path in places.items():
            if not os.path.exists(path):
                print(subprocess.run(["find", drive, "-iname", "*ostra*"], capture_output=True, text=True).stdout)
                fail("after the silent install, the %s is not at %s" % (what, path))
        dll = os.path.join(places["bundle"], "Contents", "x86_64-win", PRODUCT + ".vst3")
        if not os.path.isfile(dll):
            fail("the installed VST3 bundle holds no x86_64-win module")
        names = sorted(f[:-len(".ostrastate")] for f in os.listdir(presets + "/states") if f.endswith(".ostrastate"))
        for folder, extension in ((places["states"], ".ostrastate"), (places["vst3 presets"], ".vstpreset")):
            missing = [n for n in names if not os.path.isfile(os.path.join(folder, n + extension))]
            if missing or len(names) < 12:
                fail("presets missing from %s: %s" % (folder, ", ".join(missing) or "all"))
        # Explorer, the taskbar and the Start menu entry show the app's own icon.
        if not {3, 14} <= resource_types(places["app"]):
            fail("the installed app carries no icon")
        print("installer: %d presets and every file in place; the app carries its icon" % len(names))

        standalone_checks(places["app"], env, playback_file, out_dir)

        # The installed VST3, loaded by a host, renders what Linux renders with the defaults.
        source, raw, probe_out = (os.path.join(home, n) for n in ("in.wav", "in.raw", "probe.raw"))
        data = noise()
        write_float_wav(source, data)
        with open(raw, "wb") as f:
            f.write(data)
        linux_defaults = os.path.join(home, "linux-defaults.wav")
        subprocess.run([linux_ostra, "render", "--in", source, "--out", linux_defaults, "--bits", "32", "--quiet"],
                       check=True, timeout=120)
        result = wine(env, probe, windows_path(dll), windows_path(raw), windows_path(probe_out))
        if result.returncode != 0:
            fail("vst3-probe could not run the installed VST3 (%d): %s" % (result.returncode, result.stderr[-2000:]))
        with open(probe_out, "rb") as f:
            body = f.read()
        compare("the installed VST3 in vst3-probe.exe", read_float_wav(linux_defaults),
                struct.unpack("<%df" % (len(body) // 4), body))

        # The installed ostra.exe with an installed preset, against the Linux ostra with the same.
        preset = names[0] + ".ostrastate"
        windows_out, linux_out = os.path.join(home, "windows.wav"), os.path.join(home, "linux.wav")
        result = wine(env, places["ostra"], "render", "--in", windows_path(source), "--out", windows_path(windows_out),
                      "--bits", "32", "--state", "C:\\Program Files\\%s\\Presets\\%s" % (PRODUCT, preset))
        if result.returncode != 0:
            fail("the installed ostra.exe failed (%d): %s%s" % (result.returncode, result.stdout, result.stderr))
        subprocess.run([linux_ostra, "render", "--in", source, "--out", linux_out, "--bits", "32", "--quiet",
                        "--state", os.path.join(presets, "states", preset)], check=True, timeout=120)
        compare("the installed ostra.exe with %s" % preset, read_float_wav(linux_out), read_float_wav(windows_out))

        # The uninstaller copies itself away and returns at once; what it removes goes soon after.
        result = wine(env, places["uninstaller"], "/S", timeout=300)
        if result.returncode != 0:
            fail("the silent uninstall failed (%d): %s" % (result.returncode, result.stderr[-2000:]))
        wait_for(lambda: not any(os.path.exists(p) for p in places.values()), 120,
                 "the uninstaller to remove everything")
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        for folder in (os.path.dirname(places["app"]), os.path.dirname(places["vst3 presets"])):
            if os.path.exists(folder):
                fail("the uninstaller left %s" % folder)
        result = wine(env, "reg", "query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OstraTolvane")
        if result.returncode == 0:
            fail("the uninstaller left its registry entry")
        print("installer: the silent uninstall removed every file, folder and the registry entry")
        print("PASS")


if __name__ == "__main__":
    main()
