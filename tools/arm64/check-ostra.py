#!/usr/bin/python3
"""The arm64 `ostra`, run under qemu-user, against the x86-64 one and the committed reference renders.

    check-ostra.py ARM64_OSTRA X86_64_OSTRA REFERENCE_RENDERS WORK_FOLDER

ARM64_OSTRA is a command that runs the arm64 program (a script around qemu-aarch64-static).
1. Each reference case (the input, settings, tempo, block size and automation of
   tests/ReferenceRenderTests.cpp) rendered by the arm64 ostra, with NEON and with every other
   vector target it runs, stays within 1e-6 of its committed render (-120 dB against the signal's
   own peak where an absurd input drives it above full scale).
2. Every format one ostra writes, the other reads, and both read it as the same audio; so are the
   inputs ostra only reads (MP3, RF64, W64, AIFF-C, written here through libsndfile).
3. `ostra analyze --json` gives the same figures on both, for every file of step 2.
"""
import array
import json
import math
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import sndfile  # noqa: E402

NUM_FRAMES = 8192
NAN, INF = float("nan"), float("inf")

# name, sample rate, block, tempo, settings, automation (sample, id, value), bad input (sample, value)
CASES = [
    ("defaults-48k-512", 48000, 512, None, {}, [], []),
    ("moving-44k-37", 44100, 37, None,
     {"sync": 0, "lowMono": 0, "b1Rate": 3.1, "b2Rate": 5.7, "b3Rate": 8.9, "b4Rate": 11.3, "b1Shape": 0, "b2Shape": 1,
      "b3Shape": 2, "b4Shape": 3, "b1Depth": 80, "b2Depth": 60, "b3Depth": 100, "b4Depth": 70, "b1Pan": -20, "b2Pan": 30,
      "b4Pan": 50, "b1Width": 60, "b2Width": 140, "b3Width": 200, "b4Width": 0, "b2Phase": 45, "b3Phase": 190, "b4Phase": 300},
     [], []),
    ("synced-shapes-96k-1", 96000, 1, 97,
     {"b1Shape": 4, "b2Shape": 5, "b3Shape": 0, "b4Shape": 1, "b1Division": 11, "b2Division": 10, "b3Division": 9,
      "b4Division": 8, "b1Depth": 90, "b2Depth": 100, "b3Depth": 40, "b4Depth": 100},
     [(2000, "b2Phase", 90), (4000, "b3Phase", 359.9), (6000, "lowMono", 0), (6000, "b1Pan", -60)], []),
    ("gliding-48k-64", 48000, 64, 140, {"b2Shape": 5, "b4Shape": 2, "b3Width": 170},
     [(1000, "xover1", 700), (1000, "xover2", 400), (1000, "xover3", 1500), (2500, "xover1", 60), (2500, "xover2", 4800),
      (2500, "xover3", 16000), (3000, "mix", 40), (3000, "output", -6), (5000, "output", 12), (6000, "sync", 0)], []),
    ("solo-bypass-22k-512", 22050, 512, 120,
     {"xover3": 16000, "b2Solo": 1, "b3Bypass": 1, "b3Solo": 1, "mix": 70, "b2Shape": 5, "b2Division": 9},
     [(4000, "b2Solo", 0), (4000, "b4Solo", 1)], []),
    ("non-finite-48k-512", 48000, 512, None, {"lowMono": 0, "sync": 0, "b1Rate": 7, "b1Depth": 50}, [],
     [(1000, NAN), (3000, INF), (3001, -INF), (5000, 3.0e38)]),
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def reference_input(bad):
    """The tests' deterministic noise: the same linear congruential generator, in float32."""
    samples = array.array("f", [0.0] * (NUM_FRAMES * 2))
    state, scale = 12345, f32(1.2)
    for i in range(NUM_FRAMES * 2):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        samples[i] = f32((f32((state >> 8) / 16777216.0) - 0.5) * scale)
    for sample, value in bad:
        samples[sample * 2] = value
    return samples


def write_float_wav(path, rate, samples):
    data = samples.tobytes()
    fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def read_float_wav(path):
    """The samples of a 32-bit float WAV as ostra writes it (any chunks before the data skipped)."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        fail(f"{path} is not a WAV file")
    at = 12
    while at + 8 <= len(blob):
        chunk, size = blob[at:at + 4], struct.unpack("<I", blob[at + 4:at + 8])[0]
        if chunk == b"data":
            return array.array("f", blob[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    fail(f"{path} has no data chunk")


def run(command, what, env=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        fail(f"{what} failed ({done.returncode}): {' '.join(command)}\n{done.stdout}{done.stderr}")
    return done.stdout


def number(value):
    return repr(float(value)) if isinstance(value, float) else str(value)


def render_arguments(rate, block, tempo, settings, changes):
    arguments = ["--block", str(block), "--quiet"]
    if tempo is not None:
        arguments += ["--bpm", str(tempo)]
    for key, value in settings.items():
        arguments += ["--set", f"{key}={number(value)}"]
    for sample, key, value in changes:
        arguments += ["--at", f"{sample}:{key}={number(value)}"]
    return arguments


def read_by_both(arm, native, path, label, work):
    """What each ostra reads from the file, rendered unchanged (mix 0) to float WAV; the two agree."""
    back = []
    for who, command in (("arm64", arm), ("x86-64", native)):
        again = os.path.join(work, f"read-{who}.wav")
        run([command, "render", "--in", path, "--out", again, "--force", "--quiet", "--set", "mix=0"],
            f"the {who} ostra reading {label}")
        back.append(read_float_wav(again))
    worst = max((abs(a - b) for a, b in zip(*back)), default=0.0)
    if len(back[0]) != len(back[1]) or not len(back[0]) or worst > 1.0e-6:
        fail(f"{label}: the two ostras read {len(back[0])} and {len(back[1])} samples, largest difference {worst:.3g}")
    print(f"{label:32}: both read {len(back[0]) // 2} frames, largest difference {worst:.3g}")
    return back[0]


def within_reference(rendered, expected):
    """Differing samples (the tests' rule) and the largest difference between two finite samples."""
    differing, worst = [], 0.0
    finite = [x if math.isfinite(x) else 0.0 for x in expected]
    for i, (a, b) in enumerate(zip(rendered, expected)):
        if not math.isfinite(a) and not math.isfinite(b):
            continue
        difference = abs(a - b) if math.isfinite(a) and math.isfinite(b) else INF
        worst = max(worst, difference)
        if difference <= 1.0e-6:
            continue
        peak = max([1.0] + [abs(x) for x in finite[max(0, i - 128):i + 129]])
        if not difference <= 1.0e-6 * peak:
            differing.append(i)
    return differing, worst


def main():
    arm, native, references, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)

    version = run([arm, "--version"], "the arm64 ostra --version")
    runs = version.split("this machine runs ")[-1].rstrip(")\n").split()
    if "vector code: neon" not in version or runs != ["neon", "scalar"]:
        fail(f"the arm64 ostra does not run NEON first: {version}")
    for target in runs:
        print(f"--- reference renders, arm64 ostra with OSTRA_SIMD={target}")
        for name, rate, block, tempo, settings, changes, bad in CASES:
            source, out = os.path.join(work, name + "-in.wav"), os.path.join(work, name + "-arm64.wav")
            write_float_wav(source, rate, reference_input(bad))
            run([arm, "render", "--in", source, "--out", out, "--force"] + render_arguments(rate, block, tempo, settings, changes),
                f"the arm64 render of {name} with {target}", dict(os.environ, OSTRA_SIMD=target))
            expected = array.array("f")
            with open(os.path.join(references, name + ".f32"), "rb") as f:
                expected.frombytes(f.read())
            rendered = read_float_wav(out)
            if len(rendered) != len(expected):
                fail(f"{name}: {len(rendered)} samples rendered, the reference holds {len(expected)}")
            differing, worst = within_reference(rendered, expected)
            if differing:
                fail(f"{name}: {len(differing)} samples differ by more than 1e-6, first at frame {differing[0] // 2}; largest {worst:.3g}")
            print(f"{name}: within 1e-6 (largest difference {worst:.3g})")

    # Two seconds of the moving case's sound: long enough for a loudness figure (0.4 s at least).
    print("--- formats, each way")
    noise = os.path.join(work, "noise-44k.wav")
    write_float_wav(noise, 44100, array.array("f", [x * 0.5 for x in reference_input([])] * 11))
    source = os.path.join(work, "moving-44k.wav")
    run([arm, "render", "--in", noise, "--out", source, "--force"] + render_arguments(*CASES[1][1:6]), "the arm64 render of the source")
    outputs = [("wav", []), ("aif", []), ("caf", []), ("caf", ["--bits", "16"]), ("flac", []), ("flac", ["--bits", "16"]),
               ("wav", ["--bits", "24"]), ("ogg", []), ("opus", [])]
    analysed, decoded = [], {}
    for writer, program in (("arm64", arm), ("x86-64", native)):
        for extension, bits in outputs:
            label = extension + (" " + " ".join(bits) if bits else "")
            written = os.path.join(work, f"by-{writer}-{extension}{'-' + bits[1] if bits else ''}.{extension}")
            run([program, "render", "--in", source, "--out", written, "--force", "--quiet", "--set", "mix=0"] + bits,
                f"the {writer} ostra writing {label}")
            back = read_by_both(arm, native, written, f"{label} written by the {writer} ostra", work)
            analysed.append(written)
            # Lossless files hold the same audio whoever wrote them (lossy encoders may round apart).
            if extension not in ("ogg", "opus"):
                if label in decoded and decoded[label] != back:
                    fail(f"{label}: the arm64 and the x86-64 ostra wrote different audio")
                decoded[label] = back
    source_audio = read_float_wav(source)
    for extension, code in sndfile.READ_ONLY_FORMATS.items():
        written = os.path.join(work, f"by-libsndfile.{extension}")
        if not sndfile.write_stereo(written, code, source_audio, 44100):
            fail("libsndfile cannot write " + written)
        read_by_both(arm, native, written, f"{extension} written by libsndfile", work)
        analysed.append(written)

    print("--- ostra analyze")
    figures = {}
    for who, command in (("arm64", arm), ("x86-64", native)):
        figures[who] = [json.loads(line) for line in run([command, "analyze", "--json"] + analysed, f"the {who} analyze").splitlines()]
    if figures["arm64"] != figures["x86-64"]:
        for a, b in zip(figures["arm64"], figures["x86-64"]):
            if a != b:
                fail(f"analyze differs: arm64 {a}, x86-64 {b}")
        fail("analyze gives a different number of files")
    print(f"the same figures for all {len(analysed)} files, e.g. {json.dumps(figures['arm64'][0])}")
    print("PASS: the arm64 ostra renders the references, reads and writes every format, analyses alike")


if __name__ == "__main__":
    main()
