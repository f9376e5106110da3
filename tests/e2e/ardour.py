#!/usr/bin/python3
"""End-to-end in a real DAW: Ardour 7, driven headless by ardour7-lua with its Dummy audio backend.

    ardour.py VST3_BUNDLE LV2_BUNDLE OSTRA_CLI

For each format, one process creates a session with a stereo track that listens to the backend's
white noise through the plug-in, sets parameters so that every band sits hard left, checks the
track's meters (the right channel goes silent), and saves (for the LV2, Ardour first lists every
factory preset of the bundle by its name and loads one); a second process loads the session and
checks the meters (and, for the VST3, the parameter values) again. Everything lives in a temporary
HOME, so the user's own Ardour settings and plug-in folders are not touched.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PLUGIN = "Ostra Tolvane"
LV2_URI = "https://halden.studio/plugins/ostra-tolvane"

# Host indices of what the test sets (our parameter order): mix, low band mono lock, and each
# band's "Pan Center" and "Pan Depth". VST3 values are normalised: 0 is -100 for the pan.
MIX, LOW_MONO = 3, 6
PANS = [7 + 9 * band for band in range(4)]
DEPTHS = [8 + 9 * band for band in range(4)]
HARD_LEFT = {MIX: 1.0, LOW_MONO: 0.0, **{i: 0.0 for i in PANS}, **{i: 0.0 for i in DEPTHS}}

SILENT_DB = -90.0  # the right channel of a hard-left plug-in
AUDIBLE_DB = -40.0  # the backend's white noise, panned or not


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


LUA_COMMON = """
function result (key, ...)
  -- one line per result: the key, then its values, separated by '|'
  local line = "RESULT " .. key
  for _, v in ipairs ({{...}}) do line = line .. "|" .. tostring (v) end
  print (line)
end

function meters (track)
  -- peaks of the last half second only: the meter's own fall-off would hide a sudden silence
  local m = track:peak_meter()
  m:reset_max ()
  ARDOUR.LuaAPI.usleep (500000)
  return m:meter_level (0, ARDOUR.MeterType.MeterPeak), m:meter_level (1, ARDOUR.MeterType.MeterPeak)
end
"""

LUA_CREATE = LUA_COMMON + """
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Uniform White Noise")
local s = create_session ("{folder}", "ostra", 48000)
assert (s, "no session")
local track = s:new_audio_track (2, 2, nil, 1, "noise", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
track:input ():nth (0):connect ("system:capture_1")
track:input ():nth (1):connect ("system:capture_2")
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

local proc = ARDOUR.LuaAPI.new_plugin (s, "{plugin}", ARDOUR.PluginType.{type}, "")
assert (not proc:isnil (), "{type} plug-in not found")
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "could not add the plug-in")
local plugin = proc:to_insert ():plugin (0)
result ("parameters", plugin:parameter_count ())
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
result ("before", meters (track))

{set_parameters}
ARDOUR.LuaAPI.usleep (300000)
result ("after", meters (track))
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (200000)
assert (s:save_state ("", false, false, false, false, false) == 0, "save failed")
result ("saved")
close_session ()
"""

SET_VST3 = "\n".join(
    'assert (ARDOUR.LuaAPI.set_processor_param (proc, {}, {}), "set {}")'.format(i, v, i) for i, v in HARD_LEFT.items())

# Every factory preset is listed by its name; one loads (Ardour then reports it as loaded). The
# user preset made below then moves every band hard left.
FACTORY_LV2 = """
for _, label in ipairs ({{{labels}}}) do
  assert (plugin:preset_by_label (label), "the factory preset " .. label .. " is not listed")
end
local factory = plugin:preset_by_label ({first})
assert (plugin:load_preset (factory), "the factory preset did not load")
result ("factory", plugin:last_preset ().label)
"""

SET_LV2 = """
local preset = plugin:preset_by_label ("E2E Hard Left")
assert (preset, "the preset is not listed")
assert (plugin:load_preset (preset), "the preset did not load")
"""

LUA_RELOAD = LUA_COMMON + """
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Uniform White Noise")
local s = load_session ("{folder}", "ostra")
assert (s, "the session did not load")
local track = s:route_by_name ("noise")
assert (not track:isnil (), "the track is gone")
local proc = track:nth_plugin (0)
assert (not proc:isnil (), "the plug-in is gone")
result ("name", proc:name ())
{read_parameters}
ARDOUR.LuaAPI.usleep (500000)
result ("reloaded", meters (track))
close_session ()
"""

READ_VST3 = "\n".join(
    'result ("value {0}", ARDOUR.LuaAPI.get_processor_param (proc, {0}))'.format(i) for i in HARD_LEFT)


def jucebase64(data):
    """A JUCE MemoryBlock's text form, which JUCE's LV2 wrapper keeps the state in."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    return "%d.%s" % (len(data), "".join(table[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6)))


def write_lv2_preset(home, cli):
    """A user preset, as a host saves one, holding a state made by `ostra state save`."""
    state = os.path.join(home, "hard-left.state")
    sets = ["mix=100", "lowMono=off"] + ["b%d%s=%s" % (b, p, v) for b in range(1, 5) for p, v in (("Pan", -100), ("Depth", 0))]
    run([cli, "state", "save", state] + sum((["--set", s] for s in sets), []), home)
    bundle = os.path.join(home, ".lv2", "ostra-e2e-presets.lv2")
    os.makedirs(bundle)
    prefixes = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n")
    with open(os.path.join(bundle, "manifest.ttl"), "w") as f:
        f.write(prefixes + "<hard-left.ttl> a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:seeAlso <hard-left.ttl> .\n" % LV2_URI)
    with open(state, "rb") as f:
        text = jucebase64(f.read())
    with open(os.path.join(bundle, "hard-left.ttl"), "w") as f:
        f.write(prefixes + '<hard-left.ttl> a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:label "E2E Hard Left" ;\n'
                '    state:state [ <%s:StateString> "%s" ] .\n' % (LV2_URI, LV2_URI, text))


def run(command, home, timeout=120):
    env = dict(os.environ, HOME=home, LD_LIBRARY_PATH="/usr/lib/ardour7")
    env.pop("LV2_PATH", None)
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        fail("%s exited with %d:\n%s%s" % (command[0], result.returncode, result.stdout[-3000:], result.stderr[-3000:]))
    return result.stdout


def lua(script, home, name):
    path = os.path.join(home, name + ".lua")
    with open(path, "w") as f:
        f.write(script)
    output = run(["ardour7-lua", path], home)
    results = {}
    for line in output.splitlines():
        if line.startswith("RESULT "):
            key, *values = line[len("RESULT "):].split("|")
            results[key] = values
    for line in output.splitlines():
        if "rror" in line or line.startswith("RESULT"):
            print("  " + line)
    return results


def db(values):
    return [float(v) for v in values]


def factory_labels(lv2):
    """The labels of the factory presets inside the LV2 bundle."""
    labels = []
    for name in sorted(os.listdir(os.path.join(lv2, "presets"))):
        with open(os.path.join(lv2, "presets", name)) as f:
            labels += re.findall(r'rdfs:label "([^"]*)"', f.read())
    if len(labels) < 12:
        fail("only %d factory presets in %s" % (len(labels), lv2))
    return labels


def check_format(kind, home, labels):
    folder = os.path.join(home, "sessions", kind)
    quoted = ['"%s"' % label for label in labels]
    factory = FACTORY_LV2.format(labels=", ".join(quoted), first=quoted[0])
    set_parameters = SET_VST3 if kind == "VST3" else factory + SET_LV2
    created = lua(LUA_CREATE.format(folder=folder, plugin=PLUGIN if kind == "VST3" else LV2_URI, type=kind,
                                    set_parameters=set_parameters), home, "create-" + kind)
    if "saved" not in created:
        fail(kind + ": the session script did not finish")

    count = int(created["parameters"][0])
    before, after = db(created["before"]), db(created["after"])
    print("%s: %d parameters/ports; meters L/R dBFS before %.1f/%.1f, hard left %.1f/%.1f" % (kind, count, *before, *after))
    if kind == "LV2":
        if " ".join(created.get("factory", [])) != labels[0]:
            fail("LV2: Ardour did not load the factory preset %s" % labels[0])
        print("LV2: all %d factory presets listed by name; \"%s\" loaded" % (len(labels), labels[0]))
    # Ardour counts a VST3's parameters (ours and the wrapper's bypass), but an LV2's control
    # ports only: JUCE's LV2 parameters are patch properties.
    if kind == "VST3" and count != 44:
        fail("%s: %d parameters" % (kind, count))
    if min(before) < AUDIBLE_DB:
        fail(kind + ": no audio came through the plug-in")
    if after[0] < AUDIBLE_DB or after[1] > SILENT_DB:
        fail(kind + ": the parameters did not reach the plug-in")

    reloaded = lua(LUA_RELOAD.format(folder=folder, read_parameters=READ_VST3 if kind == "VST3" else ""), home, "reload-" + kind)
    if "reloaded" not in reloaded:
        fail(kind + ": the reload script did not finish")
    again = db(reloaded["reloaded"])
    print("%s: reloaded as \"%s\"; meters L/R dBFS %.1f/%.1f" % (kind, " ".join(reloaded["name"]), *again))
    if again[0] < AUDIBLE_DB or again[1] > SILENT_DB:
        fail(kind + ": the settings did not come back with the session")
    if kind == "VST3":
        for index, value in HARD_LEFT.items():
            got = float(reloaded["value %d" % index][0])
            if abs(got - value) > 1e-4:
                fail("VST3: parameter %d came back as %s, not %s" % (index, got, value))


def main():
    vst3, lv2, cli = (os.path.abspath(path) for path in sys.argv[1:4])
    home = tempfile.mkdtemp(prefix="ostra-ardour-")
    try:
        config = os.path.join(home, ".config", "ardour7")
        os.makedirs(config)
        with open(os.path.join(config, "config"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>\n')

        installed_vst3 = os.path.join(home, ".vst3", os.path.basename(vst3))
        shutil.copytree(vst3, installed_vst3)
        shutil.copytree(lv2, os.path.join(home, ".lv2", os.path.basename(lv2)))

        # Ardour trusts its VST3 cache only when it is newer than the module, to the second.
        hour_ago = time.time() - 3600
        for root, dirs, files in os.walk(installed_vst3):
            for name in dirs + files + [""]:
                os.utime(os.path.join(root, name), (hour_ago, hour_ago))
        run(["/usr/lib/ardour7/ardour-vst3-scanner", installed_vst3], home)

        write_lv2_preset(home, cli)
        labels = factory_labels(lv2)
        for kind in ("VST3", "LV2"):
            check_format(kind, home, labels)
        print("PASS")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
