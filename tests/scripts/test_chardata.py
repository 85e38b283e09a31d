"""The character data cache built from the system's Unicode files."""

import os
import sqlite3
import stat
import time
import unittest

import support
import app_paths
import unihan_data


class CharacterDataTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = support.cache_for("unihan")

    def test_character_readings_and_meanings(self):
        cases = [
            # char, pinyin, words one of which the meaning holds
            (u"福", u"fú", ("happiness", "blessing")),
            (u"中", u"zhōng", ("middle", "center", "central")),
            (u"爱", u"ài", ("love",)),
        ]
        for ch, pinyin, words in cases:
            with self.subTest(ch=ch):
                mandarin, meaning = unihan_data.char_info(ch)
                self.assertEqual(mandarin, pinyin)
                self.assertTrue(any(w in meaning for w in words), meaning)

    def test_unknown_character_has_no_info(self):
        self.assertEqual(unihan_data.char_info(u"A"), (None, None))

    def test_cache_folder_is_private(self):
        folder = app_paths.cache_dir()
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        db = os.path.join(self.folder, unihan_data.DB_NAME)
        self.assertEqual(stat.S_IMODE(os.stat(db).st_mode), 0o600)

    def test_no_temporary_files_are_left_behind(self):
        # The database and the note that it passed its check, nothing else.
        left = sorted(os.listdir(self.folder))
        self.assertEqual([f for f in left if f != unihan_data.STAMP_NAME], [unihan_data.DB_NAME])


class CacheValidityTest(unittest.TestCase):
    """A cache that is damaged, foreign or out of date is rebuilt, never used."""

    def setUp(self):
        import tempfile
        self.folder = tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"])
        source = os.path.join(support.cache_for("unihan"), unihan_data.DB_NAME)
        with open(source, "rb") as src, open(self.db, "wb") as dst:
            dst.write(src.read())
        unihan_data.close()

    @property
    def db(self):
        return os.path.join(self.folder, unihan_data.DB_NAME)

    def tearDown(self):
        support.cache_for("unihan")

    def open(self):
        built = []
        conn = unihan_data.open_database(self.folder, None, None,
                                         progress=lambda text, pct: built.append(pct))
        try:
            count = conn.execute("SELECT COUNT(*) FROM library").fetchone()[0]
        finally:
            conn.close()
        return built, count

    def test_current_cache_is_reused(self):
        built, count = self.open()
        self.assertEqual(built, [])
        self.assertGreater(count, 6763)

    def damage(self, how):
        if how == "garbage":
            with open(self.db, "wb") as fh:
                fh.write(b"this is not a database" * 100)
        elif how == "truncated":
            size = os.path.getsize(self.db)
            with open(self.db, "r+b") as fh:
                fh.truncate(size // 3)
        elif how == "scribbled pages":
            with open(self.db, "r+b") as fh:
                fh.seek(8192)
                fh.write(os.urandom(64 * 1024))
        elif how == "empty":
            open(self.db, "wb").close()
        elif how == "old schema":
            conn = sqlite3.connect(self.db)
            conn.execute("UPDATE meta SET value='old' WHERE key='signature'")
            conn.commit()
            conn.close()
        elif how == "no meta table":
            conn = sqlite3.connect(self.db)
            conn.execute("DROP TABLE meta")
            conn.commit()
            conn.close()

    def test_bad_cache_is_rebuilt(self):
        for how in ("garbage", "truncated", "scribbled pages", "old schema"):
            with self.subTest(how=how):
                self.setUp()
                self.damage(how)
                built, count = self.open()
                self.assertEqual(built[-1:], [100], "not rebuilt")
                self.assertGreater(count, 6763)
                # and the rebuilt file is used as it is the next time
                built, _count = self.open()
                self.assertEqual(built, [])

    def test_changed_source_file_makes_cache_stale(self):
        # What a source says decides, not where it lies or when it was
        # written: other content is stale; the same content touched, or found
        # in another folder (a moved install), is not.
        sig1 = unihan_data.signature(app_paths.unicode_dir(), None)
        fake = os.path.join(self.folder, "cedict.u8")
        with open(fake, "w", encoding="utf-8") as fh:
            fh.write(support.CEDICT_FIXTURE)
        sig2 = unihan_data.signature(app_paths.unicode_dir(), fake)
        os.utime(fake, ns=(1, 1))
        touched = unihan_data.signature(app_paths.unicode_dir(), fake)
        elsewhere = os.path.join(self.folder, "moved")
        os.makedirs(elsewhere)
        moved = os.path.join(elsewhere, "cedict.u8")
        with open(moved, "w", encoding="utf-8") as fh:
            fh.write(support.CEDICT_FIXTURE)
        moved_sig = unihan_data.signature(app_paths.unicode_dir(), moved)
        with open(fake, "a", encoding="utf-8") as fh:
            fh.write("# one more line\n")
        os.utime(fake, ns=(1, 1))
        changed = unihan_data.signature(app_paths.unicode_dir(), fake)
        self.assertEqual(len({sig1, sig2, changed}), 3)
        self.assertEqual(touched, sig2)
        self.assertEqual(moved_sig, sig2)
        for folder in (self.folder, elsewhere, app_paths.unicode_dir()):
            self.assertNotIn(folder, changed)

    def test_sources_are_read_once_per_change(self):
        # Their digests are remembered by file identity in the cache folder.
        fake = os.path.join(self.folder, "cedict.u8")
        with open(fake, "w", encoding="utf-8") as fh:
            fh.write(support.CEDICT_FIXTURE)
        old = time.time() - 3600
        os.utime(fake, (old, old))
        first = unihan_data.signature(app_paths.unicode_dir(), fake, stamp_dir=self.folder)
        opened = []
        real_open = open

        def watched(path, *args, **kw):
            opened.append(path)
            return real_open(path, *args, **kw)

        unihan_data.open = watched
        try:
            again = unihan_data.signature(app_paths.unicode_dir(), fake, stamp_dir=self.folder)
            with real_open(fake, "a", encoding="utf-8") as fh:
                fh.write("# one more line\n")
            os.utime(fake, (old, old))
            changed = unihan_data.signature(app_paths.unicode_dir(), fake, stamp_dir=self.folder)
        finally:
            del unihan_data.open
        self.assertEqual(again, first)
        self.assertNotEqual(changed, first)
        self.assertEqual([p for p in opened if p == fake], [fake], "sources read again")

    def test_leftovers_of_dead_builds_are_removed(self):
        old = os.path.join(self.folder, ".chardata-dead.tmp")
        young = os.path.join(self.folder, ".chardata-running.tmp")
        for path in (old, young):
            with open(path, "wb") as fh:
                fh.write(b"partial")
        os.utime(old, (time.time() - 7200, time.time() - 7200))
        self.damage("garbage")
        self.open()
        self.assertFalse(os.path.exists(old))
        self.assertTrue(os.path.exists(young))

    def test_missing_unicode_folder_is_reported(self):
        with self.assertRaises(unihan_data.TSourceMissing):
            unihan_data.open_database(self.folder, os.path.join(self.folder, "nowhere"), None)


class DamageThatPassesTheFileChecks(CacheValidityTest):
    """A cache whose pages are sound but whose contents are not what the
    queries need: each is rebuilt on open, or at the first query that fails."""

    CASES = [
        ("dropped table", ["DROP TABLE token"]),
        ("retyped column", ["ALTER TABLE chars RENAME TO old_chars",
                            "CREATE TABLE chars (cp INTEGER PRIMARY KEY, mandarin BLOB, definition TEXT,"
                            " strokes INTEGER, radical INTEGER, residual INTEGER, gb0 INTEGER,"
                            " pinlu INTEGER, kfreq INTEGER)",
                            "INSERT INTO chars SELECT * FROM old_chars", "DROP TABLE old_chars"]),
        ("lost index", ["DROP INDEX gloss_lemma"]),
        ("bytes in a text column", ["UPDATE chars SET mandarin=x'313233' WHERE cp=%d" % ord(u"福")]),
        ("text with a NUL", ["UPDATE meaning SET text='a' || char(0) || 'b' WHERE word='%s'" % u"福"]),
        ("text in a number column", ["UPDATE gloss SET pos='many' WHERE id=1"]),
    ]

    def spoil(self, statements):
        conn = sqlite3.connect(self.db)
        for sql in statements:
            conn.execute(sql)
        conn.commit()
        conn.close()

    def test_damaged_rows_and_schema_are_rebuilt_on_open(self):
        for how, statements in self.CASES:
            with self.subTest(how=how):
                self.setUp()
                self.spoil(statements)
                built, count = self.open()
                self.assertEqual(built[-1:], [100], "not rebuilt")
                self.assertGreater(count, 6763)

    def test_query_failure_after_open_rebuilds(self):
        import dictionary
        unihan_data.configure(self.folder, None, None)
        self.assertEqual(dictionary.GetWords("love")[0], u"爱")
        self.spoil(["DROP TABLE token"])
        self.assertEqual(dictionary.GetWords("love")[0], u"爱")
        self.assertTrue(os.path.exists(self.db + ".damaged"))
        unihan_data.close()

    def test_first_builds_at_once_build_once(self):
        # Four first starts on an empty cache: one builds, the others wait for it and use its file.
        import multiprocessing
        import tempfile
        folder = tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"])
        context = multiprocessing.get_context("fork")
        results = context.Queue()

        def start():
            steps = []
            conn = unihan_data.open_database(folder, None, None, progress=lambda text, pct: steps.append(pct))
            count = conn.execute("SELECT COUNT(*) FROM library").fetchone()[0]
            results.put((100 in steps, count))

        starts = [context.Process(target=start) for _ in range(4)]
        for p in starts:
            p.start()
        outcomes = [results.get(timeout=300) for _ in starts]
        for p in starts:
            p.join()
            self.assertEqual(p.exitcode, 0)
        self.assertEqual(sum(built for built, _count in outcomes), 1, outcomes)
        self.assertTrue(all(count > 6763 for _built, count in outcomes), outcomes)

    test_bad_cache_is_rebuilt = None
    test_changed_source_file_makes_cache_stale = None
    test_sources_are_read_once_per_change = None
    test_leftovers_of_dead_builds_are_removed = None
    test_missing_unicode_folder_is_reported = None
    test_current_cache_is_reused = None


class ProgramCopyTest(CacheValidityTest):
    """The read-only copy built with the program is used as it is when it passes
    the cache's checks; when it is missing, out of date or damaged the user's
    cache is built and used instead, and the program's copy is left alone."""

    def setUp(self):
        import tempfile
        self.program = tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"])
        self.cache = tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"])
        source = os.path.join(support.cache_for("unihan"), unihan_data.DB_NAME)
        with open(source, "rb") as src, open(self.db, "wb") as dst:
            dst.write(src.read())
        os.chmod(self.db, 0o444)
        unihan_data.close()

    @property
    def db(self):
        return os.path.join(self.program, unihan_data.DB_NAME)

    def open(self):
        built = []
        conn = unihan_data.open_database(self.cache, None, None,
                                         progress=lambda text, pct: built.append(pct),
                                         program_db=self.db)
        try:
            count = conn.execute("SELECT COUNT(*) FROM library").fetchone()[0]
            used = conn.execute("PRAGMA database_list").fetchone()[2]
        finally:
            conn.close()
        return built, count, used

    def test_current_cache_is_reused(self):
        built, count, used = self.open()
        self.assertEqual(built, [])
        self.assertGreater(count, 6763)
        self.assertEqual(os.path.realpath(used), os.path.realpath(self.db))
        self.assertEqual(os.listdir(self.cache), [], "nothing is written for the user")

    def test_copy_is_used_as_built_wherever_its_sources_are(self):
        # An installed or moved program's copy: its sources need not even be
        # there (nothing of them is read), only the builder must be the same.
        conn = unihan_data.open_database(self.cache, os.path.join(self.cache, "nowhere"), None,
                                         program_db=self.db)
        try:
            used = conn.execute("PRAGMA database_list").fetchone()[2]
        finally:
            conn.close()
        self.assertEqual(os.path.realpath(used), os.path.realpath(self.db))
        self.assertEqual(os.listdir(self.cache), [], "nothing is written for the user")

    def test_bad_cache_is_rebuilt(self):
        for how in ("missing", "garbage", "scribbled pages", "old schema"):
            with self.subTest(how=how):
                self.setUp()
                if how == "missing":
                    os.unlink(self.db)
                else:
                    os.chmod(self.db, 0o644)
                    self.damage(how)
                before = self.read_copy()
                built, count, used = self.open()
                self.assertEqual(built[-1:], [100], "the user's cache is not built")
                self.assertGreater(count, 6763)
                self.assertEqual(os.path.dirname(os.path.realpath(used)), os.path.realpath(self.cache))
                self.assertEqual(before, self.read_copy(), "the program's copy is not touched")
                built, _count, _used = self.open()
                self.assertEqual(built, [], "the user's cache serves the next start")

    def test_checked_copy_is_not_checked_again_until_it_changes(self):
        # A copy written long ago passes the quick check once and is stamped; a
        # later change of the file (new modification time) is checked again and,
        # damaged, refused. A copy written just now gets no lasting stamp, since
        # a change within the clock's resolution would not show in its times.
        stamps = os.path.join(self.cache, "verified.json")
        self.open()
        self.assertFalse(os.path.exists(stamps), "a file written just now is stamped")
        old = time.time() - 3600
        os.utime(self.db, (old, old))
        self.open()
        self.assertTrue(os.path.exists(stamps))
        checks = []
        real_connect = sqlite3.connect

        class Watched:
            def __init__(self, conn):
                self.conn = conn

            def execute(self, sql, *args):
                if "quick_check" in sql:
                    checks.append(sql)
                return self.conn.execute(sql, *args)

            def __getattr__(self, name):
                return getattr(self.conn, name)

        unihan_data.sqlite3.connect = lambda *a, **k: Watched(real_connect(*a, **k))
        try:
            built, _count, used = self.open()
        finally:
            unihan_data.sqlite3.connect = real_connect
        self.assertEqual((built, checks), ([], []), "a stamped copy is checked again")
        self.assertEqual(os.path.realpath(used), os.path.realpath(self.db))
        os.chmod(self.db, 0o644)
        self.damage("scribbled pages")
        os.utime(self.db, (old + 60, old + 60))
        built, _count, used = self.open()
        self.assertEqual(built[-1:], [100], "a changed, damaged copy is trusted")
        self.assertEqual(os.path.dirname(os.path.realpath(used)), os.path.realpath(self.cache))

    def read_copy(self):
        if not os.path.exists(self.db):
            return None
        with open(self.db, "rb") as fh:
            return fh.read()

    # The cache-folder cases of the base class do not apply to the program's copy.
    test_leftovers_of_dead_builds_are_removed = None
    test_missing_unicode_folder_is_reported = None
    test_changed_source_file_makes_cache_stale = None
    test_sources_are_read_once_per_change = None


class BuildDigestTest(ProgramCopyTest):
    """A program copy with the digest its build wrote is proven by that record:
    unchanged, without reading the file at all; with a new modification time
    (a copied install), by its digest once, and then by the stamp; with other
    content, never."""

    def setUp(self):
        super().setUp()
        old = time.time() - 3600
        os.utime(self.db, (old, old))
        unihan_data.write_digest(self.db)

    def open_watched(self):
        """(built, used, quick checks, full digests) of one open."""
        checks, digests = [], []
        real_connect, real_digest = sqlite3.connect, unihan_data._file_sha256

        class Watched:
            def __init__(self, conn):
                self.conn = conn

            def execute(self, sql, *args):
                if "quick_check" in sql or "integrity_check" in sql:
                    checks.append(sql)
                return self.conn.execute(sql, *args)

            def __getattr__(self, name):
                return getattr(self.conn, name)

        def digest(path):
            digests.append(path)
            return real_digest(path)

        unihan_data.sqlite3.connect = lambda *a, **k: Watched(real_connect(*a, **k))
        unihan_data._file_sha256 = digest
        try:
            built, _count, used = self.open()
        finally:
            unihan_data.sqlite3.connect = real_connect
            unihan_data._file_sha256 = real_digest
        return built, os.path.realpath(used), len(checks), len(digests)

    def test_unchanged_copy_is_not_read_through(self):
        self.assertEqual(self.open_watched(), ([], os.path.realpath(self.db), 0, 0))
        self.assertEqual(os.listdir(self.cache), [], "nothing is written for the user")

    def test_copied_install_is_proven_once_by_its_digest(self):
        later = time.time() - 600
        os.utime(self.db, (later, later))
        self.assertEqual(self.open_watched(), ([], os.path.realpath(self.db), 0, 1))
        self.assertEqual(self.open_watched(), ([], os.path.realpath(self.db), 0, 0))

    def test_changed_content_is_refused(self):
        for how in ("scribbled pages", "garbage"):
            with self.subTest(how=how):
                self.setUp()
                os.chmod(self.db, 0o644)
                self.damage(how)
                later = time.time() - 600
                os.utime(self.db, (later, later))
                built, used, _checks, _digests = self.open_watched()
                self.assertEqual(built[-1:], [100], "a copy unlike its digest is used")
                self.assertEqual(os.path.dirname(used), os.path.realpath(self.cache))

    # Copies without a digest: ProgramCopyTest.
    test_checked_copy_is_not_checked_again_until_it_changes = None
    test_bad_cache_is_rebuilt = None


class BuildTimeFigures(unittest.TestCase):
    def test_print_build_and_open_times(self):
        import tempfile
        folder = tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"])
        start, cpu = time.time(), time.process_time()
        unihan_data.open_database(folder, None, None).close()
        cold, cold_cpu = time.time() - start, time.process_time() - cpu
        start = time.time()
        unihan_data.open_database(folder, None, None).close()
        warm = time.time() - start
        print("\n[figure] cache build (Unihan only): %.2f s wall, %.2f s CPU; warm open: %.3f s"
              % (cold, cold_cpu, warm))


if __name__ == "__main__":
    unittest.main()
