"""Without an X display `bildsvep` says so in one line on stderr and exits with status 1,
never running off screen."""

import os
import subprocess
import tempfile
import unittest

import xsession as xs


class NoDisplay(unittest.TestCase):
    def run_without(self, display):
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=tmp, XDG_RUNTIME_DIR=tmp)
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
            if display is not None:
                env["DISPLAY"] = display
            return subprocess.run([xs.BINARY, "/s"], env=env, capture_output=True, text=True,
                                  timeout=30)

    def test_one_clear_line_and_status_1(self):
        # An unused display number: a socket path no server listens on.
        for display in (None, "", ":4999"):
            with self.subTest(display=display):
                r = self.run_without(display)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, "")
                lines = r.stderr.splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertRegex(lines[0], r"^bildsvep: no X display: \S")


if __name__ == "__main__":
    unittest.main()
