"""The scripts' writer and reader against every kind of target and source:
documents (.sym) and the character data go through them."""

import errno
import os
import socket
import stat
import tempfile
import threading
import unittest

import support  # noqa: F401  (paths and a private cache)
import safefile
import symdoc


def _node(path, kind, major, minor):
    os.mknod(path, kind | 0o600, os.makedev(major, minor))


class WriterTargets(unittest.TestCase):
    """Each row builds a target, writes b"new" to the name it gives and checks the folder."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=os.environ.get("XDG_CACHE_HOME"))

    def path(self, name):
        return os.path.join(self.dir, name)

    def make_private(self):
        with open(self.path("p.sym"), "wb") as fh:
            fh.write(b"old")
        os.chmod(self.path("p.sym"), 0o600)
        if os.geteuid() == 0:
            os.chown(self.path("p.sym"), 4321, 4322)
        return self.path("p.sym")

    def check_private(self):
        info = os.stat(self.path("p.sym"))
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o600)
        if os.geteuid() == 0:
            self.assertEqual((info.st_uid, info.st_gid), (4321, 4322))
        self.assertEqual(self.read("p.sym"), b"new")

    def make_link(self):
        os.mkdir(self.path("real"))
        with open(self.path("real/p.sym"), "wb") as fh:
            fh.write(b"old")
        os.symlink("real/p.sym", self.path("link.sym"))
        return self.path("link.sym")

    def check_link(self):
        self.assertTrue(os.path.islink(self.path("link.sym")))
        self.assertEqual(self.read("real/p.sym"), b"new")

    def make_dangling(self):
        os.symlink("missing.sym", self.path("link.sym"))
        return self.path("link.sym")

    def check_dangling(self):
        self.assertTrue(os.path.islink(self.path("link.sym")))
        self.assertEqual(self.read("missing.sym"), b"new")

    def make_full(self):
        _node(self.path("full.sym"), stat.S_IFCHR, 1, 7)
        return self.path("full.sym")

    def make_folder(self):
        os.mkdir(self.path("out.sym"))
        return self.path("out.sym")

    def make_socket(self):
        s = socket.socket(socket.AF_UNIX)
        s.bind(self.path("s.sym"))
        s.close()
        return self.path("s.sym")

    def make_block(self):
        _node(self.path("disk.sym"), stat.S_IFBLK, 7, 0)
        return self.path("disk.sym")

    def read(self, name):
        with open(self.path(name), "rb") as fh:
            return fh.read()

    def kind(self, name):
        return os.lstat(self.path(name)).st_mode

    def test_every_kind_of_target(self):
        rows = [
            ("private file keeps mode and owner", self.make_private, None, self.check_private),
            ("link followed and kept", self.make_link, None, self.check_link),
            ("dangling link creates its target", self.make_dangling, None, self.check_dangling),
            ("full device fails and stays", self.make_full, "No space left",
             lambda: self.assertTrue(stat.S_ISCHR(self.kind("full.sym")))),
            ("folder refused", self.make_folder, "folder",
             lambda: self.assertTrue(stat.S_ISDIR(self.kind("out.sym")))),
            ("socket refused", self.make_socket, "socket",
             lambda: self.assertTrue(stat.S_ISSOCK(self.kind("s.sym")))),
            ("block device refused", self.make_block, "block device",
             lambda: self.assertTrue(stat.S_ISBLK(self.kind("disk.sym")))),
        ]
        for name, make, refusal, check in rows:
            with self.subTest(name):
                self.setUp()
                target = make()
                if refusal is None:
                    symdoc.write_atomically(target, b"new")
                else:
                    with self.assertRaises(OSError) as caught:
                        symdoc.write_atomically(target, b"new")
                    self.assertIn(refusal, str(caught.exception))
                check()

    def test_fifo_is_written_through_to_its_reader(self):
        fifo = self.path("pipe.sym")
        os.mkfifo(fifo)
        received = []
        reader = threading.Thread(target=lambda: received.append(open(fifo, "rb").read()), daemon=True)
        reader.start()
        payload = b"x" * (1 << 20)
        try:
            symdoc.write_atomically(fifo, payload)
        finally:
            # Should the write fail before opening the FIFO, the reader still waits in open().
            try:
                os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
        reader.join(30)
        self.assertEqual(len(received[0]), len(payload))
        self.assertTrue(stat.S_ISFIFO(self.kind("pipe.sym")))
        self.assertEqual(os.listdir(self.dir), ["pipe.sym"])


class ReaderSources(unittest.TestCase):
    def test_sources_that_block_or_flood_are_refused(self):
        folder = tempfile.mkdtemp(dir=os.environ.get("XDG_CACHE_HOME"))
        fifo = os.path.join(folder, "pipe.sym")
        os.mkfifo(fifo)
        zero = os.path.join(folder, "zero.sym")
        os.symlink("/dev/zero", zero)
        big = os.path.join(folder, "big.sym")
        with open(big, "wb") as fh:
            fh.truncate(2048)
        for path, why in ((fifo, "FIFO"), (zero, "character device"), (big, "more than")):
            with self.subTest(os.path.basename(path)):
                with self.assertRaises(safefile.EUnsuitableFile) as caught:
                    safefile.read_regular(path, 1024, "document")
                self.assertIn(why, caught.exception.strerror)
                self.assertIn(caught.exception.errno, (errno.EINVAL, errno.EFBIG))


if __name__ == "__main__":
    unittest.main()
