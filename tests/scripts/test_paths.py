"""Where the scripts look for their files."""

import contextlib
import importlib.util
import io
import os
import shutil
import stat
import tempfile
import unittest

import support
import app_paths


def load_from(folder):
    """app_paths as loaded from a program folder's Libs."""
    libs = os.path.join(folder, "Libs")
    os.makedirs(libs)
    shutil.copy(app_paths.__file__, libs)
    spec = importlib.util.spec_from_file_location("app_paths_copy", os.path.join(libs, "app_paths.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class PathsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.saved = dict(os.environ)
        self.addCleanup(self.restore)

    def restore(self):
        os.environ.clear()
        os.environ.update(self.saved)

    def test_cedict_lookup_order(self):
        program = os.path.join(self.dir, "bin")
        paths = load_from(program)
        beside = os.path.join(program, "data", "cedict_ts.u8")
        chosen = os.path.join(self.dir, "chosen.u8")
        os.makedirs(os.path.dirname(beside))
        for path in (beside, chosen):
            open(path, "w").close()
        cases = [
            ("variable names a file", chosen, chosen),
            ("empty variable switches it off", "", None),
            ("variable names nothing", os.path.join(self.dir, "missing.u8"), None),
            ("no variable: program folder", None, beside),
        ]
        for name, env, expected in cases:
            with self.subTest(name):
                if env is None:
                    os.environ.pop("GLYPHORA_CEDICT", None)
                else:
                    os.environ["GLYPHORA_CEDICT"] = env
                self.assertEqual(paths.find_cedict(), expected)

    def test_cache_folder_follows_xdg_and_is_private(self):
        os.environ["XDG_CACHE_HOME"] = os.path.join(self.dir, "xdg")
        folder = app_paths.cache_dir()
        self.assertEqual(folder, os.path.join(self.dir, "xdg", "glyphora"))
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        # an existing folder that is too open is tightened
        os.chmod(folder, 0o755)
        app_paths.cache_dir()
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        # a relative XDG_CACHE_HOME is not valid and is ignored
        os.environ["XDG_CACHE_HOME"] = "relative/cache"
        os.environ["HOME"] = self.dir
        self.assertEqual(app_paths.cache_dir(), os.path.join(self.dir, ".cache", "glyphora"))

    def test_scratch_folder_prefers_the_runtime_folder(self):
        runtime = os.path.join(self.dir, "run")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        self.assertEqual(app_paths.scratch_dir(), os.path.join(runtime, "glyphora"))
        os.environ["XDG_RUNTIME_DIR"] = os.path.join(self.dir, "absent")
        os.environ["XDG_CACHE_HOME"] = os.path.join(self.dir, "xdg")
        self.assertEqual(app_paths.scratch_dir(), os.path.join(self.dir, "xdg", "glyphora", "tmp"))

    def test_a_file_in_the_way_is_reported_and_a_private_fallback_serves(self):
        os.environ["XDG_CACHE_HOME"] = os.path.join(self.dir, "xdg")
        os.environ["TMPDIR"] = os.path.join(self.dir, "tmp")
        os.makedirs(os.environ["XDG_CACHE_HOME"])
        os.makedirs(os.environ["TMPDIR"])
        blocker = os.path.join(self.dir, "xdg", "glyphora")
        open(blocker, "w").close()
        tempfile.tempdir = None  # take TMPDIR anew
        self.addCleanup(setattr, tempfile, "tempdir", None)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            folder = app_paths.cache_dir()
            again = app_paths.cache_dir()
        self.assertEqual(folder, again)
        self.assertTrue(folder.startswith(os.environ["TMPDIR"]), folder)
        self.assertTrue(os.path.isdir(folder))
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        self.assertTrue(os.path.isfile(blocker))  # the user's file is left alone
        lines = err.getvalue().splitlines()
        self.assertEqual(len(lines), 1, lines)  # said once, in one line
        self.assertIn(blocker, lines[0])
        self.assertIn(folder, lines[0])


if __name__ == "__main__":
    unittest.main()
