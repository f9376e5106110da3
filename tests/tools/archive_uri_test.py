#!/usr/bin/env python3
"""tools/windows/archive-uri finds the archive of the machine's apt sources in both of apt's forms,
skips what does not give the suite's main component, and fails when nothing does."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "windows", "archive-uri")


def archive(suite, files):
    with tempfile.TemporaryDirectory() as apt:
        os.makedirs(os.path.join(apt, "sources.list.d"))
        for name, text in files.items():
            with open(os.path.join(apt, name), "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, suite, apt], capture_output=True, text=True)
        return result.returncode, result.stdout.strip(), result.stderr.strip()


class ArchiveUri(unittest.TestCase):
    def test_one_line_form(self):
        self.assertEqual(archive("bookworm", {"sources.list": """
# a comment
deb-src http://mirror.example.org/ostra-test bookworm-updates main
deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] http://mirror.example.org/debian bookworm main contrib
deb http://other.example.org/debian bookworm main
"""}), (0, "http://mirror.example.org/debian", ""))

    def test_deb822_form(self):
        self.assertEqual(archive("bookworm", {"sources.list.d/debian.sources": """Types: deb
# http://snapshot.example.org/archive/debian/20250520T000000Z
URIs: http://mirror.example.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/k.gpg

Types: deb
URIs: http://mirror.example.org/debian-security
Suites: bookworm-security
Components: main
"""}), (0, "http://mirror.example.org/debian", ""))

    def test_skips_disabled_entries_other_components_and_files_apt_does_not_read(self):
        self.assertEqual(archive("bookworm", {
            "sources.list": "deb http://first.example.org/debian bookworm non-free\n",
            "sources.list.d/a.sources": "Enabled: no\nTypes: deb\nURIs: http://off.example.org/debian\nSuites: bookworm\nComponents: main\n",
            "sources.list.d/b.list.disabled": "deb http://unread.example.org/debian bookworm main\n",
            "sources.list.d/c.sources": "Types: deb deb-src\nURIs: http://mirror.example.org/debian\n http://second.example.org/debian\nSuites:\n bookworm\nComponents: main\n",
        }), (0, "http://mirror.example.org/debian", ""))

    def test_no_source_for_the_suite_is_an_error(self):
        status, out, err = archive("trixie", {"sources.list": "deb http://mirror.example.org/debian bookworm main\n"})
        self.assertEqual((status, out), (1, ""))
        self.assertIn("trixie main", err)


if __name__ == "__main__":
    unittest.main()
