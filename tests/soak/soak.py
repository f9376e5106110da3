#!/usr/bin/python3
"""The plug-in kept busy in real hosts for a long time (tools/soak runs this), three parts side by
side, each with its own server so that nothing meets another run:

  1. the LV2 in jalv on a private JACK server (dummy driver, 48 kHz, 128-frame periods, real-time
     priority where the machine allows it), fed music-like input by soak-client, which checks the
     output live; every parameter changed at random several times a second (with bursts of dozens)
     and a factory preset every few seconds, through jalv's console. A second JACK server beside it
     runs the same graph with Ardour's stereo compressor (a light LV2) in jalv in place of ours:
     its xruns are what the machine and the host cause.
  2. the VST3 in our JUCE host (OstraHostTests --soak-host): block sizes 1 to 4096 and 44.1, 48 and
     96 kHz changing, states saved and restored on another thread, denormal probes;
  3. its editor opened and closed in a loop in that host on a private X server, with XTEST drags on
     the crossovers and knobs.

jalv 1.6.6's console sets control ports only ("set SYMBOL VALUE"), and the plug-in's parameters are
LV2 properties (patch:writable), which it cannot reach; its "preset URI" command does reach them:
random states of all 43 parameters, made into presets at the start, several a second with bursts
of dozens, and a factory preset every few seconds (see make_presets for the form they must take).

    soak.py BUILD_DIR [--minutes N] [--seed S] [--keep]

Prints a report and exits 1 when a bound is broken.
"""

import argparse
import json
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

URI = "https://halden.studio/plugins/ostra-tolvane"
REFERENCE_URI = "urn:ardour:a-comp#stereo"
MEBIBYTE = 1024 * 1024
# The bounds.
RSS_GROWTH = 1 * MEBIBYTE
P999_SHARE = 0.25
PROBE_RATIO = 1.25  # silence after a fade against noise; denormals cost many times more
ERROR_TEXT = re.compile(r"error|fail|warn|assert|abort|critical|segmentation|exception|core dumped", re.IGNORECASE)


def log(message):
    print(message, flush=True)


class Run:
    def __init__(self, options):
        self.options = options
        self.seconds = options.minutes * 60.0
        self.warm_up = max(30.0, 0.1 * self.seconds)  # as the JUCE host's (SoakHost.cpp)
        self.openings = max(10, round(1000 * options.minutes / 60.0))
        self.random = random.Random(options.seed)
        self.work = tempfile.mkdtemp(prefix="ostra-soak-")
        self.processes = []
        self.failures = []
        self.lines = []
        self.jalv_logs = {}  # the log of the jalv that started, by part

    # --- setting up ---------------------------------------------------------------------------
    def copy_build(self):
        """A copy of the binaries of its own: a build made while it runs changes nothing in it."""
        built = os.path.join(self.options.build, "OstraTolvane_artefacts", "Release")
        self.lv2_folder = os.path.join(self.work, "lv2")
        shutil.copytree(os.path.join(built, "LV2", "Ostra Tolvane.lv2"), os.path.join(self.lv2_folder, "Ostra Tolvane.lv2"))
        self.vst3 = os.path.join(self.work, "vst3", "Ostra Tolvane.vst3")
        shutil.copytree(os.path.join(built, "VST3", "Ostra Tolvane.vst3"), self.vst3)
        self.host = os.path.join(self.work, "OstraHostTests")
        shutil.copy2(os.path.join(self.options.build, "OstraHostTests_artefacts", "Release", "OstraHostTests"), self.host)
        self.client = os.path.join(self.work, "soak-client")
        here = os.path.dirname(os.path.abspath(__file__))
        subprocess.run(["cc", "-std=c11", "-O2", "-Wall", "-Wextra", "-Werror", "-D_DEFAULT_SOURCE", os.path.join(here, "soak-client.c"),
                        "-o", self.client, "-ljack", "-lm"], check=True)
        self.ostra = os.path.join(self.options.build, "ostra")

    def make_presets(self, count=64):
        """Random states of every parameter, and copies of the factory presets, as LV2 presets
        described in full in one manifest of their own. jalv 1.6.6's preset command applies only
        what is in a manifest: a preset whose state lies in a file of its own (rdfs:seeAlso, as
        our factory presets' are) reaches the plug-in without its state; and its URI pattern stops
        at the "%20" of our bundle's name."""
        params = json.loads(subprocess.run([self.ostra, "params", "--json"], capture_output=True, text=True, check=True).stdout)
        default = os.path.join(self.work, "default.state")
        subprocess.run([self.ostra, "state", "save", default], check=True, stdout=subprocess.DEVNULL)
        with open(default, "rb") as f:
            blob = f.read()
        xml = blob[8:].rstrip(b"\0").decode("utf-8")
        bundle = os.path.join(self.lv2_folder, "soak-presets.lv2")
        os.makedirs(bundle)
        manifest = ["@prefix lv2: <http://lv2plug.in/ns/lv2core#> .", "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .",
                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .", "@prefix state: <http://lv2plug.in/ns/ext/state#> .", ""]

        def add(name, label, state_string):
            manifest.append("<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:label \"%s\" ;\n    state:state [\n"
                            "        <%s:StateString> \"%s\"\n    ] .\n" % (name, URI, label, URI, state_string))
            return file_uri(os.path.join(bundle, name))

        self.random_presets = []
        for n in range(count):
            state = xml
            for p in params:
                low, high = float(p["min"]), float(p["max"])
                value = self.random.uniform(low, high)
                if p["kind"] in ("bool", "choice"):
                    value = float(self.random.randint(int(low), int(high)))
                state, found = re.subn(r'(<PARAM id="%s" value=")[^"]*(")' % re.escape(p["id"]), r"\g<1>%r\g<2>" % value, state)
                if found != 1:
                    raise RuntimeError("no parameter %s in the saved state" % p["id"])
            data = state.encode("utf-8") + b"\0"
            self.random_presets.append(add("random-%02d" % n, "Soak %d" % n, juce_base64(b"VC2!" + len(data).to_bytes(4, "little") + data)))

        self.factory_presets = []
        factory = os.path.join(self.lv2_folder, "Ostra Tolvane.lv2", "presets")
        for name in sorted(os.listdir(factory)):
            with open(os.path.join(factory, name)) as f:
                text = f.read()
            label = re.search(r'rdfs:label "((?:[^"\\]|\\.)*)"', text).group(1)
            state_string = re.search(r':StateString> "([^"]+)"', text).group(1)
            self.factory_presets.append(add("factory-" + name[:-len(".ttl")], label, state_string))
        with open(os.path.join(bundle, "manifest.ttl"), "w") as f:
            f.write("\n".join(manifest))

    def start(self, name, command, env, **kwargs):
        out = open(os.path.join(self.work, name + ".out"), "w")
        err = open(os.path.join(self.work, name + ".err"), "w")
        kwargs.setdefault("stdout", out)
        process = subprocess.Popen(command, env=env, stderr=err, **kwargs)
        process.name = name
        self.processes.append(process)
        return process

    def text_of(self, name, stream):
        with open(os.path.join(self.work, "%s.%s" % (name, stream)), errors="replace") as f:
            return f.read()

    def start_x(self):
        read, write = os.pipe()
        self.start("xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], os.environ, pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def start_jack(self, label):
        server = "ostra-soak-%s-%d" % (label, os.getpid())
        env = dict(os.environ, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1", HOME=self.work,
                   LV2_PATH=self.lv2_folder if label == "plugin" else "/usr/lib/lv2")
        for realtime in (["-R"], ["--no-realtime"]):
            jackd = self.start("jackd-" + label, ["jackd"] + realtime + ["-n", server, "-d", "dummy", "-r", "48000", "-p", "128"], env)
            deadline = time.time() + 10
            while time.time() < deadline and jackd.poll() is None:
                if subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0:
                    return env, realtime == ["-R"]
                time.sleep(0.2)
            stop(jackd)
        raise RuntimeError("jackd did not start")

    def connect(self, env, pairs):
        for a, b in pairs:
            subprocess.run(["jack_connect", a, b], env=env, check=True)

    def start_client(self, label, env):
        # JACK servers starting at the same moment on the machine (other runs) can refuse a first
        # client while they register; a second try a moment later gets in.
        for attempt in range(3):
            client = self.start("client-%s-%d" % (label, attempt), [self.client, str(self.options.seed)], env, stdout=subprocess.PIPE, text=True)
            if client.stdout.readline().strip() == "ready":
                return client
            stop(client)
            time.sleep(2)
        raise RuntimeError("soak-client did not start on the %s server" % label)

    def start_jalv(self, name, uri, env, ports):
        """jalv with the plug-in between soak-src and soak-sink; tried again when the server
        refused it (see start_client)."""
        for attempt in range(3):
            self.jalv_logs[name] = name if attempt == 0 else "%s-%d" % (name, attempt)
            jalv = self.start(self.jalv_logs[name], ["jalv", "-n", "soak-jalv", "-x", uri], env,
                              stdin=subprocess.PIPE, text=True)
            deadline = time.time() + 60
            while jalv.poll() is None and time.time() < deadline:
                if "soak-jalv:" + ports[3] in subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout:
                    self.connect(env, [("soak-src:out_L", "soak-jalv:" + ports[0]), ("soak-src:out_R", "soak-jalv:" + ports[1]),
                                       ("soak-jalv:" + ports[2], "soak-sink:in_L"), ("soak-jalv:" + ports[3], "soak-sink:in_R")])
                    return jalv
                time.sleep(0.2)
            stop(jalv)
            time.sleep(2)
        raise RuntimeError("jalv did not start with %s" % uri)

    # --- measuring ----------------------------------------------------------------------------
    @staticmethod
    def memory(pid):
        """The resident size, and its anonymous part: what the heap holds. Mapped files (libraries'
        pages touched or dropped) and shared memory (the editor's XShm images) come and go with
        the page cache and the window, so the bound is on the heap."""
        with open("/proc/%d/status" % pid) as f:
            fields = {line.split(":")[0]: int(line.split()[1]) * 1024 for line in f if line.startswith(("VmRSS:", "RssAnon:"))}
        return {"rss": fields["VmRSS"], "anon": fields["RssAnon"], "fds": len(os.listdir("/proc/%d/fd" % pid))}

    def x_resources(self, pid):
        """The X resources of every connection of the process, by type (XRes)."""
        from Xlib import display
        from Xlib.ext import res
        d = display.Display(self.display)
        try:
            ids = d.res_query_client_ids([{"client": 0, "mask": res.LocalClientPIDMask}])
            counts = {}
            for entry in ids.ids:
                if entry.value and entry.value[0] == pid:
                    for kind in d.res_query_client_resources(entry.spec.client).types:
                        name = d.get_atom_name(kind.resource_type)
                        counts[name] = counts.get(name, 0) + kind.count
            return counts
        finally:
            d.close()

    @staticmethod
    def cpu_ns(pid):
        total = 0
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass
        return total

    # --- the run ------------------------------------------------------------------------------
    def run(self):
        self.copy_build()
        self.make_presets()
        self.start_x()
        env_a, realtime = self.start_jack("plugin")
        env_b, _ = self.start_jack("reference")
        self.jack_realtime = realtime
        client_a = self.start_client("plugin", env_a)
        client_b = self.start_client("reference", env_b)
        reference = self.start_jalv("jalv-reference", REFERENCE_URI, env_b, ("in_1", "in_2", "out_1", "out_2"))
        jalv = self.start_jalv("jalv", URI, env_a, ("audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2"))

        host_env = dict(os.environ, DISPLAY=self.display, HOME=self.work)
        host = self.start("host", [self.host, "--soak-host", self.vst3, "%.1f" % self.seconds, str(self.openings), str(self.options.seed)],
                          host_env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line) for line in host.stdout], daemon=True).start()

        log("soak: %.1f minutes, warm-up %.0f s, %d editor openings, seed %d; JACK %s; load average %.1f on %d cores"
            % (self.options.minutes, self.warm_up, self.openings, self.options.seed,
               "real-time" if realtime else "without real-time priority", os.getloadavg()[0], os.cpu_count()))

        started = time.monotonic()
        host_marks, host_result, jalv_marks = {}, None, {}
        presets_loaded, bursts, factory_loaded = 0, 0, 0
        next_change, next_factory, next_note = 0.5, 3.0, 60.0
        while True:
            now = time.monotonic() - started
            if host.poll() is not None:
                break
            if jalv.poll() is not None:
                self.failures.append("jalv ended by itself (status %s)" % jalv.returncode)
                break
            if now > self.seconds + 180:
                self.failures.append("the JUCE host did not finish in time")
                break

            # jalv: random states several times a second, now and then a burst; a factory preset
            # every few seconds.
            if now >= next_change:
                count = self.random.randint(24, 48) if self.random.random() < 0.05 else 1
                bursts += count > 1
                jalv.stdin.write("".join("preset %s\n" % self.random.choice(self.random_presets) for _ in range(count)))
                jalv.stdin.flush()
                presets_loaded += count
                next_change = now + self.random.uniform(0.1, 0.5)
            if now >= next_factory:
                jalv.stdin.write("preset %s\n" % self.random.choice(self.factory_presets))
                jalv.stdin.flush()
                factory_loaded += 1
                next_factory = now + self.random.uniform(2.0, 6.0)
            if now >= self.warm_up and "warm" not in jalv_marks:
                jalv_marks["warm"] = dict(self.memory(jalv.pid), cpu=self.cpu_ns(jalv.pid), t=time.monotonic())
            if now >= self.seconds and "warm" in jalv_marks and "end" not in jalv_marks:
                jalv_marks["end"] = dict(self.memory(jalv.pid), cpu=self.cpu_ns(jalv.pid), t=time.monotonic())
            if now >= next_note and host.poll() is None:
                log("  %4.0f s: jalv RSS %.1f MB, host RSS %.1f MB, %d state changes through jalv"
                    % (now, self.memory(jalv.pid)["rss"] / MEBIBYTE, self.memory(host.pid)["rss"] / MEBIBYTE, presets_loaded))
                next_note += 60.0

            try:
                line = lines.get(timeout=0.05).strip()
            except queue.Empty:
                continue
            if line.startswith("checkpoint "):
                mark = line.split()[1]
                time.sleep(1.0)  # the closed window's last events
                host_marks[mark] = dict(self.memory(host.pid), x=self.x_resources(host.pid))
                host.stdin.write("go\n")
                host.stdin.flush()
            elif line.startswith("result "):
                host_result = json.loads(line[len("result "):])
            elif line:
                self.lines.append("host: " + line)

        if "end" not in jalv_marks and jalv.poll() is None:
            jalv_marks["end"] = dict(self.memory(jalv.pid), cpu=self.cpu_ns(jalv.pid), t=time.monotonic())
        host.wait(timeout=60)
        time.sleep(0.5)  # its last words
        while not lines.empty():
            line = lines.get().strip()
            if line.startswith("result "):
                host_result = json.loads(line[len("result "):])

        jalv_status = jalv.poll()
        if jalv_status is None:
            jalv.stdin.close()  # the end of its console's input: it quits
            try:
                jalv.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.failures.append("jalv did not quit at the end of its input")
                stop(jalv)
        reference.stdin.close()
        sink_a = finish_client(client_a)
        sink_b = finish_client(client_b)
        self.report(host, host_result, host_marks, jalv, jalv_marks, sink_a, sink_b, presets_loaded, bursts, factory_loaded)

    # --- the report ---------------------------------------------------------------------------
    def check(self, ok, what):
        log("  [%s] %s" % ("ok" if ok else "FAIL", what))
        if not ok:
            self.failures.append(what)

    def check_memory(self, name, marks):
        """A host's heap growth and its open descriptors, from warm-up to the end."""
        warm, end = marks["warm"], marks["end"]
        growth = end["anon"] - warm["anon"]
        self.check(growth < RSS_GROWTH, "%s: resident heap (RssAnon) after warm-up %.2f MB, at the end %+.3f MB (bound: < 1 MB); "
                   "all resident %.2f MB, %+.3f MB" % (name, warm["anon"] / MEBIBYTE, growth / MEBIBYTE, warm["rss"] / MEBIBYTE,
                                                    (end["rss"] - warm["rss"]) / MEBIBYTE))
        self.check(end["fds"] == warm["fds"], "%s: open file descriptors %d after warm-up, %d at the end" % (name, warm["fds"], end["fds"]))

    def report(self, host, result, marks, jalv, jalv_marks, sink_a, sink_b, presets_loaded, bursts, factory_loaded):
        log("\nreport")
        # crashes and error text
        self.check(host.returncode == 0 and result is not None, "the JUCE host ended normally (status %s)" % host.returncode)
        host_errors = [line for line in self.text_of("host", "err").splitlines() if line.strip()] + self.lines
        self.check(not host_errors, "no text from the JUCE host beyond its report%s" % (": " + host_errors[0] if host_errors else ""))
        jalv_text = [line for line in (self.text_of(self.jalv_logs["jalv"], "err") + self.text_of(self.jalv_logs["jalv"], "out")).splitlines() if ERROR_TEXT.search(line)]
        self.check(not jalv_text, "no error text from jalv%s" % (": " + jalv_text[0] if jalv_text else ""))
        self.check(jalv.returncode == 0, "jalv ran to the end and quit normally (status %s)" % jalv.returncode)

        # memory, descriptors, X resources
        if "warm" in jalv_marks and "end" in jalv_marks:
            self.check_memory("jalv", jalv_marks)
            periods = (jalv_marks["end"]["t"] - jalv_marks["warm"]["t"]) * 48000 / 128
            log("  jalv: %.2f %% of a period on average (its whole process's CPU time)"
                % (100.0 * (jalv_marks["end"]["cpu"] - jalv_marks["warm"]["cpu"]) * 1e-9 / (periods * 128 / 48000)))
        else:
            self.check(False, "jalv's memory was read after warm-up and at the end")
        if "warm" in marks and "end" in marks:
            self.check_memory("JUCE host", marks)
            changed = {k: (marks["warm"]["x"].get(k, 0), marks["end"]["x"].get(k, 0)) for k in set(marks["warm"]["x"]) | set(marks["end"]["x"])
                       if marks["warm"]["x"].get(k, 0) != marks["end"]["x"].get(k, 0)}
            self.check(not changed and marks["warm"]["x"], "JUCE host: X resources the same after warm-up and at the end (%d: %s)%s"
                       % (sum(marks["end"]["x"].values()), ", ".join("%s %d" % kv for kv in sorted(marks["end"]["x"].items())),
                          "; changed: %s" % changed if changed else ""))
        else:
            self.check(False, "the JUCE host reached both checkpoints")

        if result is not None:
            r = result
            log("  JUCE host: %.0f s, %d blocks (%d of 32 samples or more), %d prepareToPlay, %d state saves, %d restores, "
                "%d parameter bursts; audio thread %s"
                % (r["seconds"], r["blocks"], r["blocks_from_32"], r["prepares"], r["state_saves"], r["state_restores"],
                   r["parameter_changes"], "real-time" if r["realtime"] else "without real-time priority"))
            self.check(r["p999"] < P999_SHARE, "block cost, 32 to 4096 samples (its thread's CPU time / the block's duration): "
                       "p50 %.2f %%, p99 %.2f %%, p99.9 %.2f %%, max %.2f %% (bound: p99.9 < 25 %%)"
                       % (100 * r["p50"], 100 * r["p99"], 100 * r["p999"], 100 * r["max"]))
            log("  the costliest blocks (share, samples, rate, blocks after prepareToPlay): %s"
                % "; ".join("%.1f %% %d %.0f %d" % (100 * w[0], w[1], w[2], w[3]) for w in r["worst"]))
            log("  block cost, 1 to 31 samples (not bounded; the host's per-call cost rules them): p50 %.1f %%, p99 %.1f %%, p99.9 %.1f %%, max %.1f %%"
                % (100 * r["small_p50"], 100 * r["small_p99"], 100 * r["small_p999"], 100 * r["small_max"]))
            self.check(r["probes"] > 0 and r["probe_ratio"] <= PROBE_RATIO,
                       "denormals: %d probes; worst, a block of silence after a slow fade %.1f us against %.1f us for noise in a second instance at the same moment, %.2f times (bound: <= %.2f)"
                       % (r["probes"], r["probe_silence_ns"] / 1000, r["probe_noise_ns"] / 1000, r["probe_ratio"], PROBE_RATIO))
            self.check(r["nans"] == 0 and r["infinities"] == 0 and r["overs"] == 0,
                       "JUCE host output: %d NaN, %d infinite, %d above +24 dBFS; peak %.1f dBFS"
                       % (r["nans"], r["infinities"], r["overs"], db(r["peak"])))
            self.check(r["not_silent"] == 0, "JUCE host output: silent 1 s into input silence (%d samples above -120 dBFS, loudest %.1f dBFS)"
                       % (r["not_silent"], db(r["loudest_in_silence"])))
            if r["not_silent"]:
                log("  the first such block: %d samples at %.0f Hz, %d blocks after prepareToPlay, %.3f s into the silence, "
                    "%.3f s after a state restore, %.3f s after a parameter change" % tuple(r["first_loud"]))
            self.check(r["openings"] >= 0.9 * self.openings and r["editor_failures"] == 0,
                       "editor: opened and closed %d times (%d planned), %d failures" % (r["openings"], self.openings, r["editor_failures"]))
            self.check(r["xtest"] and r["gestures"] >= r["openings"], "editor: %d edit gestures from XTEST drags on the crossovers and knobs"
                       % r["gestures"])

        if sink_a is not None and sink_b is not None:
            # A period the plug-in overran would add xruns on its server alone; what the machine
            # does (and jalv) adds them on both, more often where a period holds more work (ours
            # takes a few per cent of one, the compressor less): up to twice as many, and 5.
            allowed = 5 + sink_b["xruns"]
            self.check(sink_a["xruns"] <= sink_b["xruns"] + allowed,
                       "JACK xruns: %d with the plug-in, %d with the compressor on the reference server beside it (bound: at most %d more)"
                       % (sink_a["xruns"], sink_b["xruns"], allowed))
            log("  JACK DSP load: mean %.1f %%, max %.1f %% with the plug-in; mean %.1f %%, max %.1f %% with the compressor"
                % (sink_a["dsp_load_mean"], sink_a["dsp_load_max"], sink_b["dsp_load_mean"], sink_b["dsp_load_max"]))
            self.check(sink_a["nans"] == 0 and sink_a["infinities"] == 0 and sink_a["overs"] == 0,
                       "jalv output: %d periods, %d NaN, %d infinite, %d above +24 dBFS; peak %.1f dBFS"
                       % (sink_a["periods"], sink_a["nans"], sink_a["infinities"], sink_a["overs"], db(sink_a["peak"])))
            self.check(sink_a["not_silent"] == 0 and sink_a["checked_silent_periods"] > 0,
                       "jalv output: silent 1 s into input silence (%d periods checked, %d samples above -120 dBFS, loudest %.1f dBFS)"
                       % (sink_a["checked_silent_periods"], sink_a["not_silent"], db(sink_a["loudest_in_silence"])))
            log("  jalv: %d random states (%d bursts of dozens) and %d factory presets loaded through its console"
                % (presets_loaded, bursts, factory_loaded))
        else:
            self.check(False, "both JACK checkers reported")

        log("\nsoak %s (work folder %s)" % ("FAILED: " + "; ".join(self.failures) if self.failures else "passed", self.work))

    def cleanup(self):
        for process in reversed(self.processes):
            stop(process)
        if not self.options.keep and not self.failures:
            shutil.rmtree(self.work, ignore_errors=True)


def finish_client(client):
    if client.poll() is not None:
        return None
    client.send_signal(signal.SIGTERM)
    for line in client.stdout:
        if line.startswith("result "):
            client.wait(timeout=10)
            return json.loads(line[len("result "):])
    return None


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def db(level):
    import math
    return 20 * math.log10(level) if level > 0 else float("-inf")


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


def juce_base64(data):
    """JUCE's MemoryBlock::toBase64Encoding, the form of the LV2 state string: the size, a dot, and
    six bits a character, least significant first."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    value = int.from_bytes(data, "little")
    return "%d.%s" % (len(data), "".join(table[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6)))


def main():
    parser = argparse.ArgumentParser(prog="tools/soak")
    parser.add_argument("build")
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs, presets)")
    options = parser.parse_args()
    run = Run(options)
    # Stopped from outside: the servers and hosts it started go with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        run.run()
    except Exception as error:  # a part that could not start is a failure too
        run.failures.append(str(error))
        log("soak FAILED: %s (work folder %s)" % (error, run.work))
    finally:
        run.cleanup()
    sys.exit(1 if run.failures else 0)


if __name__ == "__main__":
    main()
