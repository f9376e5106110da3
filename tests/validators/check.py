#!/usr/bin/env python3
"""Runs a plug-in validator on the built plug-ins and compares what it finds with the pinned
findings in tests/validators/pinned/: every finding must be pinned, and every pinned finding must
still be found, so the list stays true. A pinned finding is one that comes from JUCE 7.0.5's own
wrappers; each file says why.

    check.py lv2-validate BUNDLE
    check.py lv2lint BUNDLE URI
    check.py vst3-validator VST3
    check.py pluginval vst3 VST3 [SEED]
    check.py pluginval lv2 BUNDLE URI [SEED]
    check.py where              prints where the validators are, or why they are skipped

The third-party validators (pluginval, vst3-validator, lv2lint) are looked for in $OSTRA_VALIDATORS,
then in ../shared/validators/bin beside the project (or beside the repository it was cloned from).
When they are missing the check is skipped (exit status 77), unless $CI is set: then it fails.
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SKIP = 77

# Window-manager atoms that JUCE's X11 code only looks up. Without a window manager they do not
# exist, and a host that is not a JUCE program (lv2lint) dies of the X error when our editor opens.
X11_ATOMS = ("WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_CHANGE_STATE WM_STATE _NET_WM_PING "
             "_NET_WM_STATE _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE "
             "_NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_ALLOWED_ACTIONS "
             "_NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS _WIN_HINTS KWM_WIN_DECORATION "
             "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE").split()


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def validators_dir():
    candidates = []
    if os.environ.get("OSTRA_VALIDATORS"):
        candidates.append(os.environ["OSTRA_VALIDATORS"])
    candidates.append(os.path.join(ROOT, "..", "shared", "validators", "bin"))
    try:
        origin = subprocess.run(["git", "-C", ROOT, "remote", "get-url", "origin"],
                                capture_output=True, text=True, check=True).stdout.strip()
        if os.path.isdir(origin):
            candidates.append(os.path.join(origin, "..", "shared", "validators", "bin"))
    except (OSError, subprocess.CalledProcessError):
        pass
    for c in candidates:
        if os.path.isfile(os.path.join(c, "pluginval")):
            return os.path.realpath(c)
    message = "the plug-in validators are not installed (looked in: %s)" % ", ".join(candidates)
    if os.environ.get("CI"):
        fail(message)
    print("SKIPPED: " + message)
    sys.exit(SKIP)


def pinned(name):
    """The pinned findings of one check: every line that is not empty or a # comment."""
    with open(os.path.join(HERE, "pinned", name + ".txt"), encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def compare(name, found):
    expected = collections.Counter(pinned(name))
    actual = collections.Counter(found)
    new = actual - expected
    gone = expected - actual
    for finding, count in sorted(new.items()):
        print("NEW (not pinned): %s%s" % (finding, " (x%d)" % count if count > 1 else ""))
    for finding, count in sorted(gone.items()):
        print("PINNED BUT NOT FOUND: %s%s" % (finding, " (x%d)" % count if count > 1 else ""))
    if new or gone:
        fail("%s: the findings differ from tests/validators/pinned/%s.txt" % (name, name))
    print("%s: %d findings, all pinned" % (name, sum(actual.values())))


def run(args, env=None, timeout=780):
    print("$ " + " ".join(args), flush=True)
    try:
        result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, errors="replace", timeout=timeout)
    except subprocess.TimeoutExpired as e:
        print((e.stdout or b"").decode("utf-8", "replace")[-5000:] if isinstance(e.stdout, bytes) else (e.stdout or "")[-5000:])
        fail("%s did not finish within %d s" % (os.path.basename(args[0]), timeout))
    return result.returncode, result.stdout


def under_xvfb(args, env=None):
    """Runs args in a virtual X server that keeps the atoms made by a first client."""
    atoms = "from Xlib import display\nd = display.Display()\n" + "".join(
        "d.intern_atom(%r)\n" % a for a in X11_ATOMS) + "d.sync()\n"
    script = '/usr/bin/python3 -c "$1" && shift && exec "$@"'
    return run(["xvfb-run", "-a", "-s", "-noreset -screen 0 1600x1000x24", "sh", "-c", script, "sh", atoms] + args,
               env=env)


def lv2_validate(bundle):
    # lv2_validate splits its arguments on spaces, so it is given copies at a path without any.
    with tempfile.TemporaryDirectory() as folder:
        files = []
        # The bundle's own TTL files and those of its presets, in their subfolder.
        for root, _, names in sorted(os.walk(bundle)):
            for name in sorted(names):
                if name.endswith(".ttl"):
                    relative = os.path.relpath(os.path.join(root, name), bundle)
                    os.makedirs(os.path.dirname(os.path.join(folder, relative)), exist_ok=True)
                    shutil.copy(os.path.join(bundle, relative), os.path.join(folder, relative))
                    files.append(os.path.join(folder, relative))
        if not files:
            fail("no TTL files in " + bundle)
        status, output = run(["lv2_validate"] + files)
    print(output[-3000:])
    if "Skipping file " + files[0] in output:
        fail("lv2_validate skipped our files")
    checked = re.search(r"Found (\d+) errors among (\d+) files", output)
    if not checked:
        fail("lv2_validate printed no summary")
    # Each error: its message, then the triple on the following lines (blank nodes made anonymous).
    found = []
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("error: "):
            triple = []
            for following in lines[i + 1:i + 6]:
                if not following.strip() and not triple:
                    continue  # some messages are followed by an empty line
                if not following.startswith("       "):
                    break
                item = following.strip()
                triple.append("_" if re.fullmatch(r"b\d+", item) else item)
            found.append(line[len("error: "):] + " | " + " ".join(triple))
    if len(found) != int(checked.group(1)):
        fail("read %d errors, lv2_validate counted %s" % (len(found), checked.group(1)))
    compare("lv2_validate", found)


def lv2lint(bundle, uri):
    tools = validators_dir()
    env = dict(os.environ, LV2_PATH="/usr/lib/lv2:" + os.path.dirname(os.path.abspath(bundle)))
    status, output = under_xvfb([os.path.join(tools, "lv2lint"), "-S", "all", uri], env)
    print(output)
    if status != 0:
        fail("lv2lint exited with status %d" % status)
    if "[PASS]  Plugin Instantiation" not in output or "UI " not in output:
        fail("lv2lint did not instantiate the plug-in and its editor")
    found = []
    lines = output.splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"\s+\[(WARN|FAIL)\]\s+(.*)", line)
        if m:
            detail = lines[i + 1].strip() if i + 1 < len(lines) else ""
            found.append("%s %s: %s" % (m.group(1), m.group(2).strip(), detail))
    compare("lv2lint", found)


def vst3_validator(vst3):
    tools = validators_dir()
    status, output = under_xvfb([os.path.join(tools, "vst3-validator"), "-e", vst3])
    result = re.search(r"Result: (\d+) tests passed, (\d+) tests failed", output)
    print("\n".join(l for l in output.splitlines() if "ERROR" in l or "Result:" in l or "Failed" in l))
    if not result:
        print(output[-3000:])
        fail("the VST3 validator printed no result")
    if int(result.group(1)) < 500:
        fail("the VST3 validator ran only %s tests" % result.group(1))
    found = [l.strip() for l in output.splitlines() if l.startswith("ERROR:")]
    compare("vst3_validator", found)
    if (status != 0) != (int(result.group(2)) > 0):
        fail("the VST3 validator's exit status %d does not match its result" % status)


def pluginval(kind, args):
    tools = validators_dir()
    seed = args[2] if kind == "lv2" and len(args) > 2 else (args[1] if kind == "vst3" and len(args) > 1 else None)
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        if kind == "lv2":
            # JUCE's LV2 host finds bundles only in ~/.lv2 and the system folders, by URI.
            bundle, uri = args[0], args[1]
            os.makedirs(os.path.join(home, ".lv2"))
            shutil.copytree(bundle, os.path.join(home, ".lv2", os.path.basename(os.path.normpath(bundle))))
            target = ["--validate", uri]
        else:
            target = [args[0]]
        options = ["--strictness-level", "10", "--validate-in-process", "--timeout-ms", "600000"]
        if seed is not None:
            options += ["--randomise", "--repeat", "3", "--random-seed", seed]
        status, output = under_xvfb([os.path.join(tools, "pluginval")] + options + target, env)
    failures, group = [], None
    for line in output.splitlines():
        started = re.match(r"Starting tests in: pluginval / (.*)\.\.\.", line)
        if started:
            group = started.group(1)
        elif line.startswith("!!! Test"):
            failures.append(group)
            print(line)
    print("\n".join(output.splitlines()[-5:]))
    if "SUCCESS" not in output and "FAILED" not in output:
        fail("pluginval did not finish")
    name = "pluginval_%s%s" % (kind, "_randomised" if seed is not None else "")
    # A test that fails in several places and repeats counts once: the pins are the failing tests.
    compare(name, sorted(set(failures)))
    if (status != 0) != bool(failures):
        fail("pluginval's exit status %d does not match its findings" % status)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    # Hosts load plug-ins by the bundle's own path: "x.vst3/Contents/x86_64-linux/../.." is not one.
    what, args = argv[1], [os.path.realpath(a) if os.path.exists(a) else a for a in argv[2:]]
    if what == "where":
        print(validators_dir())
    elif what == "lv2-validate" and len(args) == 1:
        lv2_validate(args[0])
    elif what == "lv2lint" and len(args) == 2:
        lv2lint(args[0], args[1])
    elif what == "vst3-validator" and len(args) == 1:
        vst3_validator(args[0])
    elif what == "pluginval" and args and args[0] in ("vst3", "lv2"):
        pluginval(args[0], args[1:])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
