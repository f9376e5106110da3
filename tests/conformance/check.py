#!/usr/bin/env python3
"""Checks of the built plug-in binaries and the LV2 bundle's metadata that hosts rely on, run with
Debian's own tools (nm, sordi, lv2_validate):

    check.py exports LV2_SO VST3_SO     each binary exports its format's entry points and nothing else
    check.py ttl BUNDLE URI             float ranges written as floats, the plug-in's class and
                                        licence, every preset (the default program too) labelled
    check.py lv2-validate BUNDLE        lv2_validate finds exactly what lv2_validate.txt lists
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

LV2 = "http://lv2plug.in/ns/lv2core#"
ATOM = "http://lv2plug.in/ns/ext/atom#"
PSET = "http://lv2plug.in/ns/ext/presets#"
RDF_TYPE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
DOAP_LICENSE = "http://usefulinc.com/ns/doap#license"
XSD = "http://www.w3.org/2001/XMLSchema#"
LICENCE = "http://spdx.org/licenses/GPL-3.0-or-later"

# What a host looks up with dlsym, per format; anything more is our code or JUCE's leaking out.
ENTRY_POINTS = {
    "LV2": {"lv2_descriptor", "lv2ui_descriptor"},
    "VST3": {"GetPluginFactory", "ModuleEntry", "ModuleExit"},
}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args):
    print("$ " + " ".join(args), flush=True)
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace", timeout=300)
    return result.returncode, result.stdout


def exports(lv2_so, vst3_so):
    problems = []
    for kind, path in (("LV2", lv2_so), ("VST3", vst3_so)):
        status, output = run(["nm", "-D", "--defined-only", path])
        if status != 0:
            fail("nm could not read %s: %s" % (path, output.strip()))
        symbols = {line.split()[-1] for line in output.splitlines() if line.strip()}
        extra, missing = symbols - ENTRY_POINTS[kind], ENTRY_POINTS[kind] - symbols
        print("%s: %d exported symbols" % (kind, len(symbols)))
        for name in sorted(extra)[:5]:
            problems.append("%s exports %s" % (kind, name))
        if len(extra) > 5:
            problems.append("%s exports %d more" % (kind, len(extra) - 5))
        for name in sorted(missing):
            problems.append("%s does not export its entry point %s" % (kind, name))
    if problems:
        fail("; ".join(problems))
    print("each binary exports its entry points only")


Literal = collections.namedtuple("Literal", "text datatype")


def term(text):
    """One N-Triples term: a URI as str, a blank node as '_:name', a literal as Literal."""
    if text.startswith("<"):
        return text[1:-1]
    if text.startswith("_:"):
        return text
    literal = re.fullmatch(r'"((?:[^"\\]|\\.)*)"(?:\^\^<([^>]*)>|@[\w-]+)?', text)
    if not literal:
        fail("cannot read the N-Triples term " + text)
    return Literal(literal.group(1), literal.group(2) or XSD + "string")


def triples(bundle):
    """Every triple of every TTL file in the bundle, each file read by sordi with its own base."""
    found = []
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(bundle)
                   for name in names if name.endswith(".ttl"))
    if not files:
        fail("no TTL files in " + bundle)
    for path in files:
        result = subprocess.run(["sordi", "-i", "turtle", "-o", "ntriples", path, "file://" + path],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail("sordi could not read %s: %s" % (path, result.stderr.strip()))
        for line in result.stdout.splitlines():
            parts = re.fullmatch(r"(\S+) (\S+) (.+) \.", line.strip())
            if parts:
                found.append(tuple(term(p) for p in parts.groups()))
    return found


def ttl(bundle, uri):
    graph = triples(bundle)
    objects = collections.defaultdict(list)
    for s, p, o in graph:
        objects[(s, p)].append(o)
    problems = []

    classes = set(objects[(uri, RDF_TYPE)])
    if LV2 + "Plugin" not in classes:
        fail("%s is not described as an lv2:Plugin" % uri)
    if LV2 + "SpatialPlugin" not in classes:
        problems.append("the plug-in's class lv2:SpatialPlugin is not stated")
    if objects[(uri, DOAP_LICENSE)] != [LICENCE]:
        problems.append("the plug-in's licence is %s, not <%s>" % (objects[(uri, DOAP_LICENSE)] or "not stated", LICENCE))

    # Float ranges: the parameters (atom:Float) and the control ports that are not integers.
    floats = {s for s, p, o in graph if p == RDFS + "range" and o == ATOM + "Float"}
    floats |= {s for s, p, o in graph if p == RDF_TYPE and o == LV2 + "ControlPort"
               and LV2 + "integer" not in objects[(s, LV2 + "portProperty")]}
    if len(floats) < 43:
        fail("found only %d float parameters and ports" % len(floats))
    for subject in sorted(floats):
        for bound in ("default", "minimum", "maximum"):
            for value in objects[(subject, LV2 + bound)]:
                if not isinstance(value, Literal) or value.datatype not in (XSD + "decimal", XSD + "double", XSD + "float"):
                    problems.append("%s lv2:%s %s is not a float" % (subject, bound, value.text if isinstance(value, Literal) else value))

    # Presets, the default program among them: hosts list them by label.
    presets = sorted(s for s, p, o in graph if p == RDF_TYPE and o == PSET + "Preset")
    for preset in presets:
        labels = [o.text for o in objects[(preset, RDFS + "label")] if isinstance(o, Literal)]
        if not any(label.strip() for label in labels):
            problems.append("the preset %s has no label" % preset)
    program = uri + ":Program"
    if not any(p == program for s, p, o in graph):
        problems.append("no preset holds the default program")

    for problem in problems[:30]:
        print("  " + problem)
    if problems:
        fail("%d problems in the TTL" % len(problems))
    print("%d float parameters and ports with float ranges; class and licence stated; %d presets labelled"
          % (len(floats), len(presets)))


def expected(name):
    """The findings a check must make: every line that is not empty or a # comment."""
    with open(os.path.join(HERE, name + ".txt"), encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def compare(name, found):
    wanted = collections.Counter(expected(name))
    actual = collections.Counter(found)
    new = actual - wanted
    gone = wanted - actual
    for finding, count in sorted(new.items()):
        print("NEW (not listed): %s%s" % (finding, " (x%d)" % count if count > 1 else ""))
    for finding, count in sorted(gone.items()):
        print("LISTED BUT NOT FOUND: %s%s" % (finding, " (x%d)" % count if count > 1 else ""))
    if new or gone:
        fail("%s: the findings differ from tests/conformance/%s.txt" % (name, name))
    print("%s: %d findings, all listed" % (name, sum(actual.values())))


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


def main(argv):
    what, args = (argv[1], [os.path.realpath(a) if os.path.exists(a) else a for a in argv[2:]]) if len(argv) > 1 else ("", [])
    if what == "exports" and len(args) == 2:
        exports(*args)
    elif what == "ttl" and len(args) == 2:
        ttl(*args)
    elif what == "lv2-validate" and len(args) == 1:
        lv2_validate(args[0])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
